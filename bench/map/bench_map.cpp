// Map export benchmark input: a season's transfer of the caliper's GPS
// program with positions at every level, written to a file for
// map-figures.sh to export with the command-line tool under /usr/bin/time.
//
//   bench_map --trees N --save PATH
#include "seasontransfer.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QStringList>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const qsizetype treesAt = args.indexOf(QStringLiteral("--trees"));
    const qsizetype saveAt = args.indexOf(QStringLiteral("--save"));
    if (treesAt < 0 || saveAt < 0 || treesAt + 1 >= args.size() || saveAt + 1 >= args.size()) {
        std::fprintf(stderr, "usage: bench_map --trees N --save PATH\n");
        return 2;
    }
    const int trees = args[treesAt + 1].toInt();
    QFile file(args[saveAt + 1]);
    if (trees <= 0 || !file.open(QIODevice::WriteOnly)
        || file.write(tablovane::bench::makeSeasonTransfer(trees)) < 0) {
        std::fprintf(stderr, "bench_map: the transfer could not be written\n");
        return 1;
    }
    return 0;
}
