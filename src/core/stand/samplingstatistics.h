// The statistics of a simple random sample of plots: mean, spread, standard
// error with the finite population correction, Student's t interval,
// relative sampling error and the number of plots a target error needs.
// They work on per-plot values directly, so that a window, the tool and
// the tests share one computation.
#pragma once

#include <QList>

namespace tablovane {

// Why the statistics beyond the mean are missing.
enum class SpreadMissing {
    None,     // every figure is there
    OnePlot,  // one plot: no spread, no error, no interval
    ZeroMean, // a mean of 0: no coefficient of variation, no relative error
};

struct SamplingStatistics
{
    int plots = 0;
    double mean = 0;
    double standardDeviation = 0; // n - 1 in the denominator
    double standardError = 0;     // s / sqrt(n), times sqrt(1 - n / N) with a population
    double cvPct = 0;             // coefficient of variation, percent
    double t = 0;                 // Student's t at n - 1 degrees of freedom
    double absoluteError = 0;     // t * SE
    double ciLow = 0, ciHigh = 0; // mean -+ t * SE
    double relErrorPct = 0;       // t * SE / mean, percent
    int plotsNeeded = 0;          // 0 when it cannot be given
    bool hasSpread = false;       // standardDeviation, standardError, t, the interval
    bool hasRelative = false;     // cvPct, relErrorPct, plotsNeeded
    SpreadMissing missing = SpreadMissing::None;
};

// Two-sided Student's t for `confidencePct` (90, 95, 99 ...) at
// `degreesOfFreedom` (at least 1).
double studentT(double confidencePct, int degreesOfFreedom);

// The plots needed for a relative error of `targetErrorPct` at a coefficient
// of variation `cvPct`: n = t² CV² / E², or with a population of N plots
// n = t² CV² / (E² + t² CV² / N), rounded up. t starts at `measuredPlots` - 1
// degrees of freedom and is taken again at the new n - 1 until n repeats;
// when n alternates between two values the larger is taken. At least 2.
int plotsNeeded(double cvPct, double targetErrorPct, int measuredPlots, double confidencePct,
                double populationPlots);

// `populationPlots` is N, the number of plots the stand holds; 0 for none
// (angle-count plots, or no stand area given).
SamplingStatistics samplingStatistics(const QList<double> &perPlot, double confidencePct, double targetErrorPct,
                                      double populationPlots);

} // namespace tablovane
