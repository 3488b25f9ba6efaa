V,2.5,AB  ,Desc,7,001,3,0000,CALCS
T,Kind,1,5,,,,,,,, ,Two,,Four
M,Gpsf,11,8,,,,,,,,
M,Sum,55,4,1,,,,m3,,,
M,Last,61,2,,,,,,,,
N,
