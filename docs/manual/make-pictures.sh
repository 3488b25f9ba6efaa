#!/usr/bin/env bash
# Draws the pictures of the manuals that are not screenshots: the cover icon
# and the two diagrams. Run it after changing one of them; the PNG files it
# writes are kept in images/. Needs ImageMagick and the DejaVu fonts.
#
# The manual builder prints a picture at about 96 pixels per inch, and the
# text of a page is about 480 pixels wide, so no picture here is wider.
set -euo pipefail
cd "$(dirname "$0")"
mkdir -p images
FONT=DejaVu-Sans
BOLD=DejaVu-Sans-Bold
MONO=DejaVu-Sans-Mono

# Cover: the program's icon.
convert -background none -density 300 ../../data/desktop/tablovane.svg \
        -resize 200x200 -depth 8 images/cover.png

# Drawing commands are collected in the array A and handed to convert.
A=()
# An arrow from (x1,y) to (x2,y) with its head at x2.
arrow() {
  local x1=$1 x2=$2 y=$3 colour=$4 head
  if [ "$x2" -gt "$x1" ]; then head=$((x2 - 9)); else head=$((x2 + 9)); fi
  A+=(-stroke "$colour" -strokewidth 2 -draw "line $x1,$y $x2,$y")
  A+=(-stroke none -fill "$colour" -draw "polygon $x2,$y $head,$((y - 5)) $head,$((y + 5))")
}
# A downward arrow at x from y1 to y2.
down() {
  local x=$1 y1=$2 y2=$3
  A+=(-stroke '#444444' -strokewidth 2 -draw "line $x,$y1 $x,$((y2 - 8))")
  A+=(-stroke none -fill '#444444' -draw "polygon $x,$y2 $((x - 5)),$((y2 - 9)) $((x + 5)),$((y2 - 9))")
}
# Text at (x,y) in the given font, size and colour.
label() {
  A+=(-stroke none -fill "$5" -font "$3" -pointsize "$4" -draw "text $1,$2 '$6'")
}
# A rounded box.
box() {
  A+=(-stroke '#777777' -strokewidth 1 -fill "$5" -draw "roundrectangle $1,$2 $3,$4 6,6")
}

# The upload exchange: wake-up, program lines, checksum, acknowledgement.
PC=70
CAL=410
PCBLUE='#1f4e79'
CALGREEN='#2e6b30'
GREY='#555555'
A=()
box 15 10 125 48 '#dce6f2'
box 355 10 465 48 '#dcefd9'
label 58 35 "$BOLD" 14 "$PCBLUE" "PC"
label 379 35 "$BOLD" 14 "$CALGREEN" "Caliper"
A+=(-stroke '#999999' -strokewidth 1 -draw "line $PC,50 $PC,455" -draw "line $CAL,50 $CAL,455")
message() { # from-x to-x y colour text [note]
  label 90 $(($3 - 8)) "$MONO" 12 black "$5"
  arrow "$1" "$2" "$3" "$4"
  if [ $# -gt 5 ]; then label 90 $(($3 + 17)) "$FONT" 11 "$GREY" "$6"; fi
}
message $PC $CAL 85 "$PCBLUE" 'CR   (again every 250 ms)'
message $CAL $PC 125 "$CALGREEN" '... LF "-"   (caliper ready)'
message $PC $CAL 170 "$PCBLUE" '"S" line 1 DC1 CR LF' 'pause of 20 ms'
message $PC $CAL 220 "$PCBLUE" '"S" line 2 DC1 CR LF' 'pause of 20 ms'
label 230 262 "$BOLD" 14 "$GREY" '...'
message $PC $CAL 300 "$PCBLUE" '"S" last line DC1 CR LF' 'pause of 20 ms'
message $PC $CAL 350 "$PCBLUE" '"S" "TSUM" nnn DC1 DC3' 'nnn: the checksum in three digits'
message $CAL $PC 405 "$CALGREEN" '"**"   (within 8 seconds)'
label 90 435 "$FONT" 11 "$GREY" 'PC shows: Program is loaded'
convert -size 480x470 xc:white "${A[@]}" -depth 8 images/upload-exchange.png

# What the program does, from a designed program to the calculations.
A=()
box 20 10 220 70 '#dce6f2'
label 32 33 "$BOLD" 13 black '1. Design a program'
label 32 55 "$FONT" 11 black 'main window, saved as .prg'
box 260 10 460 70 '#dcefd9'
label 272 33 "$BOLD" 13 black '2. Send it to the caliper'
label 272 55 "$FONT" 11 black 'Transfers menu, serial line'
arrow 220 260 40 '#444444'
down 360 70 110
box 260 110 460 170 '#fff2cc'
label 272 133 "$BOLD" 13 black '3. Measure in the forest'
label 272 155 "$FONT" 11 black 'the caliper runs the program'
down 360 170 210
box 260 210 460 270 '#dcefd9'
label 272 233 "$BOLD" 13 black '4. Receive the data'
label 272 255 "$FONT" 11 black '.TXT   .xlsx   .RAW   .CSV'
arrow 260 220 240 '#444444'
box 20 210 220 270 '#f4dcdc'
label 32 233 "$BOLD" 13 black '5. Calculate'
label 32 255 "$FONT" 11 black 'from a stored .RAW file'
down 120 270 300
label 36 322 "$FONT" 11 black 'Stock report, Trozal cubing:'
label 36 340 "$FONT" 11 black 'workbooks (.xlsx)'
convert -size 480x360 xc:white "${A[@]}" -depth 8 images/data-flow.png
