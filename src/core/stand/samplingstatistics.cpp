// Sampling statistics of per-plot values (Student's t from Boost.Math).
#include "core/stand/samplingstatistics.h"

#include <boost/math/distributions/students_t.hpp>

#include <algorithm>
#include <cmath>

namespace tablovane {

double studentT(double confidencePct, int degreesOfFreedom)
{
    // Degrees of freedom below 1 are raised to 1, so a single plot still yields a finite quantile.
    const boost::math::students_t distribution(double(std::max(1, degreesOfFreedom)));
    // Two-sided: the error splits over both tails. For 95 the upper quantile is 0.975, which at 9
    // degrees of freedom is about 2.262.
    const double upper = 1.0 - (1.0 - confidencePct / 100.0) / 2.0;
    return boost::math::quantile(distribution, upper);
}

int plotsNeeded(double cvPct, double targetErrorPct, int measuredPlots, double confidencePct,
                double populationPlots)
{
    // A target error that is zero, negative or NaN, or a non-finite CV, gives 0, the value meaning
    // the count cannot be given.
    if (!(targetErrorPct > 0) || !std::isfinite(cvPct))
        return 0;
    const auto needed = [&](int plots) {
        const double t = studentT(confidencePct, plots - 1);
        const double tcv = t * t * cvPct * cvPct;
        const double e2 = targetErrorPct * targetErrorPct;
        // With a population N, the finite-population form is used. For example, with t²CV² = 400
        // and E = 10, the result is 400/100 = 4 without N and 400/(100 + 400/100) ≈ 3.85 with N =
        // 100.
        const double n = populationPlots > 0 ? tcv / (e2 + tcv / populationPlots) : tcv / e2;
        // A hair below a whole number is that number: 26.0000000001 is 26.
        return std::max(2, int(std::ceil(n - 1e-9)));
    };
    // t depends on n, so the iteration starts from the measured plots, at least 2, and
    // re-evaluates at each new n.
    int previous = std::max(2, measuredPlots);
    int current = needed(previous);
    int beforePrevious = -1;
    // The loop stops when n repeats or after 100 steps. When n returns to the value before last,
    // it is alternating between two values, and the larger of the pair is returned.
    for (int step = 0; step < 100 && current != previous; ++step) {
        if (current == beforePrevious)
            return std::max(current, previous);
        beforePrevious = previous;
        previous = current;
        current = needed(previous);
    }
    return current;
}

SamplingStatistics samplingStatistics(const QList<double> &perPlot, double confidencePct, double targetErrorPct,
                                      double populationPlots)
{
    SamplingStatistics s;
    s.plots = int(perPlot.size());
    // An empty list leaves every figure at zero, with missing still None.
    if (s.plots == 0)
        return s;
    double sum = 0;
    for (double v : perPlot)
        sum += v;
    s.mean = sum / s.plots;
    // A single plot gets its mean and OnePlot; spread, error and interval stay zero with hasSpread
    // false.
    if (s.plots < 2) {
        s.missing = SpreadMissing::OnePlot;
        return s;
    }
    double squares = 0;
    for (double v : perPlot)
        squares += (v - s.mean) * (v - s.mean);
    s.standardDeviation = std::sqrt(squares / (s.plots - 1));
    s.standardError = s.standardDeviation / std::sqrt(double(s.plots));
    // Finite population correction. The max keeps the root real when more plots are measured than
    // the population holds.
    if (populationPlots > 0)
        s.standardError *= std::sqrt(std::max(0.0, 1.0 - s.plots / populationPlots));
    s.t = studentT(confidencePct, s.plots - 1);
    s.absoluteError = s.t * s.standardError;
    s.ciLow = s.mean - s.absoluteError;
    s.ciHigh = s.mean + s.absoluteError;
    s.hasSpread = true;
    // A zero mean keeps the interval but gives no relative figures, since those divide by the
    // mean.
    if (s.mean == 0) {
        s.missing = SpreadMissing::ZeroMean;
        return s;
    }
    // CV and relative error are percent of the mean; a negative mean gives negative percentages.
    s.cvPct = s.standardDeviation / s.mean * 100.0;
    s.relErrorPct = s.absoluteError / s.mean * 100.0;
    s.plotsNeeded = plotsNeeded(s.cvPct, targetErrorPct, s.plots, confidencePct, populationPlots);
    s.hasRelative = true;
    return s;
}

} // namespace tablovane
