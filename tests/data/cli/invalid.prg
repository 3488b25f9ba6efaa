V,2.5,BAD,Missing list,0,,1,0000,
M,Quality,1,1,,,,,,,,
N,1
