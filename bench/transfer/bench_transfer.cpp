// Storing benchmark: generates a transfer of the caliper's largest size
// (8,500 trees, 20 header, 5 lot and 30 measure fields with value lists and
// dates) and one of 100,000 trees, stores each in all four forms as the
// reception does (every form laid out anew), and prints the time of each
// stage and the peak memory. Each size runs in a process of its own so
// that its peak is its own.
//
//   bench_transfer                        both sizes, with the targets checked
//   bench_transfer --trees N              one size
//   bench_transfer --trees N --save PATH  only writes the generated transfer
#include "core/transfer/transferconversion.h"
#include "core/transfer/transferoutput.h"
#include "core/transfer/transferwriters.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextStream>

#include <cstdio>

#include <sys/resource.h>

using namespace tablovane;

namespace {

// 8,500 trees, the largest size the header comment gives for the caliper.
constexpr int kCaliperTrees = 8500;
constexpr int kSeasonTrees = 100000;
constexpr double kTargetMs = 1000;
constexpr double kTargetMb = 100;
// The 100,000-tree run has 100,000 / 8,500 ≈ 11.8 times the trees. Allowing 15 times the time and
// peak leaves about 27 % above straight proportion.
constexpr double kMaxGrowth = 15;
constexpr Language kEnglish = Language::English;
constexpr int kRuns = 3;
// The date format passed to every layout, so the table path and the streamed path format dates
// alike.
const QString kDateFormat = QStringLiteral("d.M.yyyy");

// Peak resident memory of this process in megabytes (Linux; 0 elsewhere).
double peakMegabytes()
{
    // Reads the VmHWM line of /proc/self/status, the resident high-water mark in kB. Without the
    // file or the line it returns 0.
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray text = status.readAll();
    const qsizetype at = text.indexOf("VmHWM:");
    if (at < 0)
        return 0;
    // For "VmHWM:\t  123456 kB", the text after the tag is trimmed to "123456 kB", the first word
    // is 123456, and 123456 / 1024 ≈ 120.6 MB.
    return text.mid(at + 6, text.indexOf('\n', at) - at - 6).trimmed().split(' ').first().toDouble() / 1024.0;
}

// Appends ",<prefix>1" up to ",<prefix>N", the entries of a value list on a definition line.
QByteArray listFields(const char *prefix, int entries)
{
    QByteArray out;
    for (int i = 1; i <= entries; ++i)
        out += ',' + QByteArray(prefix) + QByteArray::number(i);
    return out;
}

// A transfer as the caliper writes it: the definitions, then a header every
// 500 trees, a lot every 50 trees and the trees of each lot as one group.
QByteArray makeTransfer(int trees)
{
    QByteArray out;
    // About 140 bytes per tree plus 8 KiB for the definitions, so the buffer rarely grows while
    // the lines are appended.
    out.reserve(qsizetype(trees) * 140 + 8192);
    out += "V,CAL 2.5.12,0,0,0,1\r\n";
    for (int i = 1; i <= 20; ++i) {
        // Of the 20 header fields, i = 1, 6, 11 and 16 are lists of 12 entries, i = 2, 7, 12 and
        // 17 are dates, and the other twelve are numbers.
        const int type = i % 5 == 1 ? 1 : (i % 5 == 2 ? 3 : 0); // lists, dates, numbers
        out += "T,Head" + QByteArray::number(i) + ',' + QByteArray::number(type) + ",8,0,0,0,0,0,0,0";
        if (type == 1)
            out += listFields("H\x84l", 12);
        out += "\r\n";
    }
    for (int i = 1; i <= 5; ++i) {
        // Lot2 is a date, Lot3 is a list of 8 entries and the rest are numbers.
        const int type = i == 2 ? 3 : (i == 3 ? 1 : 0);
        out += "E,Lot" + QByteArray::number(i) + ',' + QByteArray::number(type) + ",8,0,0,0,0,0,0,0";
        if (type == 1)
            out += listFields("L", 8);
        out += "\r\n";
    }
    for (int i = 1; i <= 30; ++i) {
        // Measures 1, 7, 13, 19 and 25 are lists of 20 entries; the other 25 are numbers.
        const int type = i % 6 == 1 ? 1 : 0;
        out += "M,Meas" + QByteArray::number(i) + ',' + QByteArray::number(type) + ",3,0,0,0,0,0,0,0,0";
        if (type == 1)
            out += listFields("Sp", 20);
        out += "\r\n";
    }
    int header = 0;
    int lot = 0;
    for (int t = 0; t < trees; ++t) {
        // A new header every 500 trees: 17 headers for 8,500 trees and 200 for 100,000.
        if (t % 500 == 0) {
            ++header;
            out += "H," + QByteArray::number(header);
            for (int i = 1; i <= 20; ++i) {
                if (i % 5 == 2)
                    out += ",2014" + QByteArray::number(1000 + (header % 12) + 1).right(2) + "15";
                else
                    out += ',' + QByteArray::number((header + i) % 12 + 1);
            }
            out += "\r\n";
        }
        if (t % 50 == 0) {
            ++lot;
            // lot % 8 + 1 keeps that value between 1 and 8, as many as the entries of the Lot
            // list.
            out += "W,0,0," + QByteArray::number(lot) + ",20140616," + QByteArray::number(lot % 8 + 1) + ",17,8\r\n";
        }
        out += "D," + QByteArray::number(header) + ',' + QByteArray::number(lot);
        for (int i = 1; i <= 30; ++i) {
            // List measures get 1 to 20, within their 20 entries. Every third measure gets a
            // one-decimal number, and the rest get integers from 100 to 499. For t = 2, i = 3
            // gives "17.2" and i = 2 gives "128".
            if (i % 6 == 1)
                out += ',' + QByteArray::number((t + i) % 20 + 1);
            else if (i % 3 == 0)
                out += ',' + QByteArray::number((t * 7 + i) % 300) + '.' + QByteArray::number(t % 10);
            else
                out += ',' + QByteArray::number(100 + (t * 13 + i) % 400);
        }
        out += "\r\n";
    }
    return out;
}

// One row of the stage table. peakMb is the high-water mark read right after the stage, counted
// from the reset made just before it.
struct Stage
{
    QString name;
    double ms;    // wall time
    double cpuMs; // time on the processor (user and system)
    double peakMb;
};

// Processor time of this process so far, in milliseconds; other programs
// on a shared machine do not add to it as they add to the wall time.
double cpuMilliseconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // Converts one timeval into milliseconds; user and system time are added.
    auto ms = [](const timeval &t) { return t.tv_sec * 1000.0 + t.tv_usec / 1000.0; };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

// Runs every stage once in a temporary directory, which is removed on return. It prints the stage
// table and a final RESULT line that runChild parses, and returns 1 if any stage failed or the two
// paths wrote different bytes.
int runOne(int trees)
{
    QTemporaryDir dir;
    // Returns before printing anything, so the parent finds no RESULT line and counts the run as
    // failed.
    if (!dir.isValid())
        return 1;
    QList<Stage> stages;
    QElapsedTimer timer;
    // Each stage's peak is measured from a cleared high-water mark.
    auto resetPeak = [] {
        // If the file cannot be opened, the mark is not cleared, and the stage's peak is the
        // process peak so far.
        QFile refs(QStringLiteral("/proc/self/clear_refs"));
        if (refs.open(QIODevice::WriteOnly))
            refs.write("5");
    };
    // Resets the peak before the processor time is read and the timer is started, so the reset is
    // not part of the stage's time. A failed stage is still recorded, and its failure goes to
    // stderr.
    auto stage = [&](const QString &name, auto &&work) {
        resetPeak();
        const double cpuStart = cpuMilliseconds();
        timer.start();
        const bool ok = work();
        const double wall = timer.nsecsElapsed() / 1e6;
        stages.append({name, wall, cpuMilliseconds() - cpuStart, peakMegabytes()});
        if (!ok)
            std::fprintf(stderr, "stage %s failed\n", qPrintable(name));
        return ok;
    };

    QByteArray transfer;
    stage(QStringLiteral("generate transfer"), [&] {
        transfer = makeTransfer(trees);
        return true;
    });
    // The number of leading stages (only the generation) left out of the totals. Their peak still
    // counts.
    const int generated = 1;
    bool ok = true;
    TransferConversion report;
    // Each result is and-ed into ok, so one failing stage does not stop the later ones from
    // running and being reported.
    ok &= stage(QStringLiteral("text: layout (report)"), [&] {
        report = convertTransfer(transfer, TransferLayout::Report, kEnglish, kDateFormat);
        return report.ok();
    });
    ok &= stage(QStringLiteral("text: write .TXT"), [&] {
        // Writes only the cells of the layout built in the stage before; report must still hold it
        // here.
        return writeTextReport(report.table.cells, dir.filePath("out.TXT"), kEnglish).ok();
    });
    // Drops the report table before the flat layout is built, so the later stages run without it
    // in memory.
    report = TransferConversion();
    TransferConversion flat;
    ok &= stage(QStringLiteral("workbook: layout (flat)"), [&] {
        flat = convertTransfer(transfer, TransferLayout::Flat, kEnglish, kDateFormat);
        return flat.ok();
    });
    ok &= stage(QStringLiteral("workbook: write .xlsx"), [&] {
        // The workbook writer takes the whole table, not just its cells as the text writers do.
        return MakeExcelFile(flat.table, dir.filePath("out.xlsx"), kEnglish).ok();
    });
    flat = TransferConversion();
    ok &= stage(QStringLiteral("raw: write .RAW"), [&] {
        // Writes the transfer bytes straight from the buffer; this stage has no layout stage of
        // its own.
        return writeRawTransfer(transfer, dir.filePath("out.RAW")).ok();
    });
    ok &= stage(QStringLiteral("tab-separated: layout (flat)"), [&] {
        flat = convertTransfer(transfer, TransferLayout::Flat, kEnglish, kDateFormat);
        return flat.ok();
    });
    ok &= stage(QStringLiteral("tab-separated: write .CSV"), [&] {
        return writeTabSeparated(flat.table.cells, dir.filePath("out.CSV"), kEnglish).ok();
    });
    flat = TransferConversion();
    // The command-line tool's path: each output laid out row by row as it
    // is written, without the table.
    const qsizetype tableStages = stages.size();
    ok &= stage(QStringLiteral("streamed: .TXT"), [&] {
        return storeOutput(transfer, storingtype::Text, dir.filePath("streamed.TXT"), kEnglish, kDateFormat)
            .ok();
    });
    ok &= stage(QStringLiteral("streamed: .xlsx"), [&] {
        return storeOutput(transfer, storingtype::Workbook, dir.filePath("streamed.xlsx"), kEnglish,
                                   kDateFormat)
            .ok();
    });
    ok &= stage(QStringLiteral("streamed: .RAW"), [&] {
        return storeOutput(transfer, storingtype::Raw, dir.filePath("streamed.RAW"), kEnglish, kDateFormat)
            .ok();
    });
    ok &= stage(QStringLiteral("streamed: .CSV"), [&] {
        return storeOutput(transfer, storingtype::TabSeparated, dir.filePath("streamed.CSV"), kEnglish,
                                   kDateFormat)
            .ok();
    });
    // Both paths store the same bytes.
    for (const char *form : {"TXT", "RAW", "CSV"}) {
        QFile table(dir.filePath(QStringLiteral("out.%1").arg(QLatin1String(form))));
        QFile streamed(dir.filePath(QStringLiteral("streamed.%1").arg(QLatin1String(form))));
        // A file that cannot be opened counts as a difference too.
        if (!table.open(QIODevice::ReadOnly) || !streamed.open(QIODevice::ReadOnly)
            || table.readAll() != streamed.readAll()) {
            std::fprintf(stderr, "streamed .%s differs from the table's\n", form);
            ok = false;
        }
    }

    QTextStream out(stdout);
    out << "trees " << trees << ", transfer " << transfer.size() / 1024 << " KiB\n";
    double total = 0;
    double totalCpu = 0;
    double peak = 0;
    double streamedPeak = 0;
    double streamedTextCpu = 0; // text report, raw copy and tab-separated text
    // A negative width pads the text on the right, so the stage names line up on the left.
    out << QStringLiteral("  %1 %2 %3 %4\n").arg("stage", -30).arg("wall", 11).arg("cpu", 11).arg("peak", 10);
    for (qsizetype i = 0; i < stages.size(); ++i) {
        out << QStringLiteral("  %1 %2 ms %3 ms %4 MB\n")
                   .arg(stages[i].name, -30)
                   .arg(stages[i].ms, 8, 'f', 1)
                   .arg(stages[i].cpuMs, 8, 'f', 1)
                   .arg(stages[i].peakMb, 7, 'f', 1);
        // Streamed stages feed only the streamed peak and, apart from the workbook, the streamed
        // processor sum.
        if (i >= tableStages) {
            streamedPeak = std::max(streamedPeak, stages[i].peakMb);
            if (!stages[i].name.endsWith(QLatin1String("xlsx")))
                streamedTextCpu += stages[i].cpuMs;
            continue;
        }
        // The peak includes the generation stage, which holds the transfer, while the time totals
        // below leave it out.
        peak = std::max(peak, stages[i].peakMb);
        if (i >= generated) {
            total += stages[i].ms;
            totalCpu += stages[i].cpuMs;
        }
    }
    out << QStringLiteral("  %1 %2 ms %3 ms %4 MB\n")
               .arg("all four outputs", -30)
               .arg(total, 8, 'f', 1)
               .arg(totalCpu, 8, 'f', 1)
               .arg(peak, 7, 'f', 1);
    out << QStringLiteral("  %1 %2 ms %3 MB (text, raw and tab-separated: processor %4 ms)\n")
               .arg("streamed, largest peak", -30)
               .arg("", 8)
               .arg(streamedPeak, 7, 'f', 1)
               .arg(streamedTextCpu, 0, 'f', 1);
    for (const char *name : {"out.TXT", "out.xlsx", "out.RAW", "out.CSV"})
        out << "  " << name << ' ' << QFileInfo(dir.filePath(QLatin1String(name))).size() / 1024 << " KiB\n";
    // The parent's regular expression reads this line as trees, wall total, processor total and
    // peak, in that order. Both must change together.
    out << QStringLiteral("RESULT %1 %2 %3 %4\n").arg(trees).arg(total, 0, 'f', 1).arg(totalCpu, 0, 'f', 1).arg(peak, 0, 'f', 1);
    return ok ? 0 : 1;
}

// Defaults to ok = false, so returning {} marks a failed run.
struct Measured
{
    double ms = 0;
    double cpuMs = 0;
    double peakMb = 0;
    bool ok = false;
};

// Runs this same program with --trees N in a child process, so the peak is that child's alone.
// Errors pass straight through, while the output is captured, echoed and then parsed.
Measured runChild(int trees)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--trees"), QString::number(trees)});
    // Waits with no time limit; a child that hangs holds the whole benchmark.
    child.waitForFinished(-1);
    const QString text = QString::fromUtf8(child.readAllStandardOutput());
    std::fputs(text.toUtf8().constData(), stdout);
    // The numbers are printed with 'f' and no sign, so digits and a dot are enough. Capture 1, the
    // tree count, is not used.
    static const QRegularExpression line(QStringLiteral("RESULT (\\d+) ([\\d.]+) ([\\d.]+) ([\\d.]+)"));
    const QRegularExpressionMatch m = line.match(text);
    // A non-zero exit means a failed stage or differing bytes. In that case, or when the line is
    // missing, the run counts as failed.
    if (child.exitCode() != 0 || !m.hasMatch())
        return {};
    return {m.captured(2).toDouble(), m.captured(3).toDouble(), m.captured(4).toDouble(), true};
}

// The fastest of a few runs: other programs on the machine only ever add
// to the time.
Measured bestOf(int runs, int trees)
{
    // Keeps the run with the lowest wall time. Its processor time and peak come from that same
    // run, not from their own minima. The first failed run ends the loop.
    Measured best;
    for (int i = 0; i < runs; ++i) {
        const Measured r = runChild(trees);
        if (!r.ok)
            return r;
        if (!best.ok || r.ms < best.ms)
            best = r;
    }
    return best;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    // Drops the program's own path, so that args holds only the options.
    const QStringList args = app.arguments().mid(1);
    // The child mode that runChild starts.
    if (args.size() == 2 && args[0] == u"--trees")
        return runOne(args[1].toInt());
    if (args.size() == 4 && args[0] == u"--trees" && args[2] == u"--save") {
        QFile file(args[3]);
        // Only generates and writes the transfer; nothing is stored or timed.
        return file.open(QIODevice::WriteOnly) && file.write(makeTransfer(args[1].toInt())) > 0 ? 0 : 1;
    }
    if (!args.isEmpty()) {
        std::fputs("usage: bench_transfer [--trees N [--save PATH]]\n", stderr);
        return 2;
    }
    // Six child processes in all: three of each size, the smaller size first.
    const Measured caliper = bestOf(kRuns, kCaliperTrees);
    const Measured season = bestOf(kRuns, kSeasonTrees);
    if (!caliper.ok || !season.ok)
        return 1;
    const double growth = double(kSeasonTrees) / kCaliperTrees;
    // Both limits are strict: exactly 1,000 ms or 100 MB misses the target.
    const bool fast = caliper.ms < kTargetMs && caliper.peakMb < kTargetMb;
    // Compares each measure with the caliper run. For example, 400 ms for 8,500 trees allows up to
    // 6,000 ms for 100,000.
    const bool linear = season.ms <= kMaxGrowth * caliper.ms && season.peakMb <= kMaxGrowth * caliper.peakMb;
    std::printf("\nbest of %d runs each\n", kRuns);
    std::printf("%d trees, all four outputs: %.0f ms (processor %.0f ms), peak %.1f MB "
                "(target under %.0f ms and %.0f MB): %s\n",
                kCaliperTrees, caliper.ms, caliper.cpuMs, caliper.peakMb, kTargetMs, kTargetMb,
                fast ? "met" : "MISSED");
    std::printf("%d trees (%.1f times the trees): %.0f ms (processor %.0f ms), peak %.1f MB: "
                "%.1f times the time, %.1f times the peak (target at most %.0f): %s\n",
                kSeasonTrees, growth, season.ms, season.cpuMs, season.peakMb, season.ms / caliper.ms,
                season.peakMb / caliper.peakMb, kMaxGrowth, linear ? "met" : "MISSED");
    // Exits 0 only when the caliper size meets its targets and the large size grows within the
    // limit.
    return fast && linear ? 0 : 1;
}
