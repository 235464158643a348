# A cyclic voltammogram of the reversible one-electron reduction A + e = B at a planar
# electrode (the digital simulation of the start-up scheme), its curve file, its plot and
# its peaks.  Run it with:  quelm-batch examples/cv.qbs
set FormIns.Estep = 0.002
set FormIns.V = 0.05
set FormIns.ComboScan = cycle
set FormExpr.Eze(1) = 0.05
run mnuSimulate
show FormExpr.Cinit(1)
file cv.csv
run mnuExport
plot cv.svg
run mnuFindPeak
