#!/bin/sh
# The caliper simulator's --help as help2man reads it: under its installed
# name, and with each option line and each section ("load:", "send:") a
# paragraph of its own, so that the manual page lists the options.
#     simulator-help.sh SIMULATOR --help
simulator=$1
shift
"$simulator" "$@" | sed -e 's/\(^\|[^-/a-z]\)caliper-sim/\1tablovane-caliper-sim/g' \
                        -e 's/^usage:$/Usage:/' \
                        -e '/^  --/i\\' -e '/^[a-z][a-z-]*: /i\\' -e '/^While it runs/i\\'
