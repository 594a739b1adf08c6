// The chart types of xl graph: each name with the spreadsheet's chart-type
// code and the Calc diagram that draws it. Calc draws fewer kinds than the
// names: a kind it lacks is drawn as the nearest one in its row.
#pragma once

struct ChartType {
    // How Calc's diagram is set up beside its kind.
    enum Flag : unsigned {
        Stacked = 1, Percent = 2, Dim3D = 4, Horizontal = 8, Deep = 16, Markers = 32, NoLines = 64,
        Smooth = 128, Cylinder = 256, Cone = 512, Pyramid = 1024, Volume = 2048, Open = 4096,
    };
    const char* name;
    int code;
    const char* calc;  // Calc's diagram service, after "com.sun.star.chart."
    unsigned flags;
};

// The row of a chart-type code, or null.
const ChartType* chartTypeOf(int code);
// For a kind that Calc cannot draw, the row of the kind it is drawn as; else null.
const ChartType* chartDrawnAs(int code);
