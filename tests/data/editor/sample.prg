V,2.5,SPRUCE,Test plot,0,0,1,0000,
T,Plot,0,3,,,,,,,
T,Species,1,7,,,,,,,,Pine,Spruce,Birch
T,Latitude,5,9,4,,,,,,
E,Date,3,8,,,,,,,
M,Dbh,2,3,,50,999,,mm,,,
M,Height,0,4,1,,,,m,,2,1>200
M,Quality,1,1,,,,,,,,,A,B,C
N,1
W,0,0,1
W,1,1,Yes
W,1,2,No
W,2,1,Tree
