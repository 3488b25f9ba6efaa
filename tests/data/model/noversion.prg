T,Plot,0,3,,,,,,,Oak
M,Height,0,4,1,,,,m,,3>1,X
w,ignored
W,0,0,1

N,5
