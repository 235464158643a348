// The plot limits. They belong to the plot options; the simulator overwrites Ymin and Ymax
// after every simulation so the automatic axes follow the new curve.
#pragma once

namespace quelm {

struct PlotLimits {
    double Xmin = 0.0;
    double Xmax = 0.0;
    double Ymin = 0.0;
    double Ymax = 0.0;
};

}  // namespace quelm
