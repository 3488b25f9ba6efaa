#!/bin/sh
# The README's pictures of the maps and charts: the chart window (stacked
# bars, scatter) under a virtual X server, and the GPS sample's GeoJSON
# file drawn by GDAL (gdal_rasterize), as a GIS would read it.
# Usage: tools/screenshots/take-map-pictures.sh [build folder] [output folder]
set -eu
build=${1:-build}
out=${2:-docs/images}
ninja -C "$build" tablovane-chart-screenshots tablovane-cli >/dev/null
sample="$build/bin/caliper-sim-gps-sample.dat"
if command -v xvfb-run >/dev/null 2>&1; then
    xvfb-run -a -s "-screen 0 1280x1024x24" "$build/bin/tablovane-chart-screenshots" "$sample" "$out"
else
    QT_QPA_PLATFORM=offscreen "$build/bin/tablovane-chart-screenshots" "$sample" "$out"
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$build/bin/tablovane-cli" gis "$sample" --format geojson --output "$work/stand.geojson"
# Into metres (ETRS-TM35FIN), a circle per tree sized by its diameter.
ogr2ogr -f GPKG "$work/trees.gpkg" "$work/stand.geojson" -t_srs EPSG:3067 -nln trees
ogr2ogr -f GPKG "$work/circles.gpkg" "$work/trees.gpkg" -dialect SQLite -nln circles \
    -sql "SELECT ST_Buffer(geom, 0.35 + Dbh / 300.0) AS geom, Species FROM trees"
# A 10 m grid around the stand.
python3 - "$work/grid.geojson" <<'PY'
import json, sys
x0, y0, x1, y1 = 357628, 6860098, 357720, 6860214
lines = [[[x, y0], [x, y1]] for x in range(357630, x1 + 1, 10)]
lines += [[[x0, y], [x1, y]] for y in range(6860100, y1 + 1, 10)]
json.dump({"type": "FeatureCollection",
           "crs": {"type": "name", "properties": {"name": "urn:ogc:def:crs:EPSG::3067"}},
           "features": [{"type": "Feature", "properties": {},
                         "geometry": {"type": "LineString", "coordinates": l}} for l in lines]},
          open(sys.argv[1], "w"))
PY
extent="357628 6860098 357720 6860214"
gdal_rasterize -q -ot Byte -init 255 -burn 215 -burn 215 -burn 215 -tr 0.1 0.1 -te $extent \
    "$work/grid.geojson" "$work/map.tif"
for species in "Pine 46 125 50" "Spruce 31 95 168" "Birch 230 159 0"; do
    set -- $species
    gdal_rasterize -q -b 1 -b 2 -b 3 -burn "$2" -burn "$3" -burn "$4" -where "Species='$1'" \
        "$work/circles.gpkg" "$work/map.tif"
done
gdal_translate -q -of PNG "$work/map.tif" "$work/map.png"
convert "$work/map.png" -gravity north -background white -splice 0x70 -font DejaVu-Sans \
    -pointsize 22 -annotate +0+12 "caliper-sim-gps-sample.dat: tablovane-cli gis -> GeoJSON, drawn by GDAL" \
    -pointsize 17 -annotate +0+42 "46 trees in ETRS-TM35FIN (EPSG:3067), grid 10 m, circle size by diameter" \
    -gravity south -splice 0x40 -fill "rgb(46,125,50)" -annotate -160+10 "● Pine" \
    -fill "rgb(31,95,168)" -annotate +0+10 "● Spruce" -fill "rgb(230,159,0)" -annotate +160+10 "● Birch" \
    "$out/map-gdal.png"
echo "pictures in $out"
