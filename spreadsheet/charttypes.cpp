// The vocabulary of chart types: the names xl graph accepts, compared whole
// and in any letter case in the order below, with their codes and the Calc
// diagrams that draw them.
#include "spreadsheet/charttypes.h"

#include <strings.h>

#include <iterator>

#include "spreadsheet/excel.h"

namespace {

using F = ChartType::Flag;
constexpr unsigned D3 = F::Dim3D, ST = F::Stacked, PC = F::Percent, HZ = F::Horizontal, DP = F::Deep,
                   MK = F::Markers, NL = F::NoLines, SM = F::Smooth, CY = F::Cylinder, CO = F::Cone,
                   PY = F::Pyramid, VO = F::Volume, OP = F::Open;

constexpr ChartType chartTypes[] = {
    {"ColumnClustered", 51, "BarDiagram", 0},
    {"ColumnStacked", 52, "BarDiagram", ST},
    {"ColumnStacked100", 53, "BarDiagram", PC},
    {"3DColumnClustered", 54, "BarDiagram", D3},
    {"3DColumnStacked", 55, "BarDiagram", D3 | ST},
    {"3DColumnStacked100", 56, "BarDiagram", D3 | PC},
    {"BarClustered", 57, "BarDiagram", HZ},
    {"BarStacked", 58, "BarDiagram", HZ | ST},
    {"BarStacked100", 59, "BarDiagram", HZ | PC},
    {"3DBarClustered", 60, "BarDiagram", HZ | D3},
    {"3DBarStacked", 61, "BarDiagram", HZ | D3 | ST},
    {"3DBarStacked100", 62, "BarDiagram", HZ | D3 | PC},
    {"LineStacked", 63, "LineDiagram", ST},
    {"LineStacked100", 64, "LineDiagram", PC},
    {"LineMarkers", 65, "LineDiagram", MK},
    {"LineMarkersStacked", 66, "LineDiagram", MK | ST},
    {"LineMarkersStacked100", 67, "LineDiagram", MK | PC},
    {"PieOfPie", 68, "PieDiagram", 0},       // Calc: a plain pie
    {"PieExploded", 69, "PieDiagram", 0},    // Calc: a plain pie
    {"3DPieExploded", 70, "PieDiagram", D3}, // Calc: a 3-D pie
    {"BarOfPie", 71, "PieDiagram", 0},       // Calc: a plain pie
    {"XYScatterSmooth", 72, "XYDiagram", MK | SM},
    {"XYScatterSmoothNoMarkers", 73, "XYDiagram", SM},
    {"XYScatterLines", 74, "XYDiagram", MK},
    {"XYScatterLinesNoMarkers", 75, "XYDiagram", 0},
    {"AreaStacked", 76, "AreaDiagram", ST},
    {"AreaStacked100", 77, "AreaDiagram", PC},
    {"3DAreaStacked", 78, "AreaDiagram", D3 | ST},
    {"3DAreaStacked100", 79, "AreaDiagram", D3 | PC},
    {"DoughnutExploded", 80, "DonutDiagram", 0},  // Calc: a plain doughnut
    {"RadarMarkers", 81, "NetDiagram", MK},
    {"RadarFilled", 82, "FilledNetDiagram", 0},
    {"Surface", 83, "AreaDiagram", D3 | DP},          // Calc: a deep 3-D area
    {"SurfaceWireframe", 84, "LineDiagram", D3 | DP}, // Calc: deep 3-D lines
    {"SurfaceTopView", 85, "AreaDiagram", 0},         // Calc: an area
    {"SurfaceTopViewWireframe", 86, "LineDiagram", 0},// Calc: lines
    {"Bubble", 15, "BubbleDiagram", 0},
    {"Bubble3DEffect", 87, "BubbleDiagram", 0},       // Calc: flat bubbles
    {"StockHLC", 88, "StockDiagram", 0},
    {"StockOHLC", 89, "StockDiagram", OP},
    {"StockVHLC", 90, "StockDiagram", VO},
    {"StockVOHLC", 91, "StockDiagram", VO | OP},
    {"CylinderColClustered", 92, "BarDiagram", D3 | CY},
    {"CylinderColStacked", 93, "BarDiagram", D3 | CY | ST},
    {"CylinderColStacked100", 94, "BarDiagram", D3 | CY | PC},
    {"CylinderBarClustered", 95, "BarDiagram", D3 | CY | HZ},
    {"CylinderBarStacked", 96, "BarDiagram", D3 | CY | HZ | ST},
    {"CylinderBarStacked100", 97, "BarDiagram", D3 | CY | HZ | PC},
    {"CylinderCol", 98, "BarDiagram", D3 | CY | DP},
    {"ConeColClustered", 99, "BarDiagram", D3 | CO},
    {"ConeColStacked", 100, "BarDiagram", D3 | CO | ST},
    {"ConeColStacked100", 101, "BarDiagram", D3 | CO | PC},
    {"ConeBarClustered", 102, "BarDiagram", D3 | CO | HZ},
    {"ConeBarStacked", 103, "BarDiagram", D3 | CO | HZ | ST},
    {"ConeBarStacked100", 104, "BarDiagram", D3 | CO | HZ | PC},
    {"ConeCol", 105, "BarDiagram", D3 | CO | DP},
    {"PyramidColClustered", 106, "BarDiagram", D3 | PY},
    {"PyramidColStacked", 107, "BarDiagram", D3 | PY | ST},
    {"PyramidColStacked100", 108, "BarDiagram", D3 | PY | PC},
    {"PyramidBarClustered", 109, "BarDiagram", D3 | PY | HZ},
    {"PyramidBarStacked", 110, "BarDiagram", D3 | PY | HZ | ST},
    {"PyramidBarStacked100", 111, "BarDiagram", D3 | PY | HZ | PC},
    {"PyramidCol", 112, "BarDiagram", D3 | PY | DP},
    {"3DColumn", -4100, "BarDiagram", D3 | DP},
    {"Line", 4, "LineDiagram", 0},
    {"3DLine", -4101, "LineDiagram", D3 | DP},
    {"3DPie", -4102, "PieDiagram", D3},
    {"Pie", 5, "PieDiagram", 0},
    {"XYScatter", -4169, "XYDiagram", MK | NL},
    {"3DArea", -4098, "AreaDiagram", D3 | DP},
    {"Area", 1, "AreaDiagram", 0},
    {"Doughnut", -4120, "DonutDiagram", 0},
    {"Radar", -4151, "NetDiagram", 0},
};
static_assert(std::size(chartTypes) == 73, "xl graph knows 73 chart types");

// Kinds with no Calc diagram of their own, each with the code of the kind
// its row draws in its place; the user is told of the change.
constexpr int drawnAs[][2] = {{68, 5}, {71, 5}, {83, -4098}, {84, -4101}, {85, 1}, {86, 4}};

}  // namespace

const ChartType* chartDrawnAs(int code) {
    for (const auto& d : drawnAs)
        if (d[0] == code) return chartTypeOf(d[1]);
    return nullptr;
}

const ChartType* chartTypeOf(int code) {
    for (const auto& t : chartTypes)
        if (t.code == code) return &t;
    return nullptr;
}

int Excel::chartTypeCode(const std::string& name) {
    for (const auto& t : chartTypes)
        if (strcasecmp(name.c_str(), t.name) == 0) return t.code;
    return -1;
}
