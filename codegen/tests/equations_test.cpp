// Equations evaluated on the workspace and written as C++, the generated
// files, vectors and matrices, checked through whole runs.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <map>

#include "codegen/tests/fixtures.h"

using namespace vqtest;

namespace {

// Series of the workspace after a run, read through ws.ind and ws.bnk.
std::map<std::string, std::vector<float>> workspace(int nobs = 40) {
    std::map<std::string, std::vector<float>> out;
    auto ind = readBytes("ws.ind");
    auto bnk = readBytes("ws.bnk");
    // Without a usable index the map stays empty, and a test that looks for a series fails instead
    // of reading past the data.
    if (ind.size() < 2) return out;
    int count = i16(ind, 0);
    // The index holds a 16-bit count, count + 1 offsets of 16 bits, and then the names. With 4
    // series the names start at byte 2 + 2*5 = 12.
    size_t names = 2 + 2 * (static_cast<size_t>(count) + 1);
    for (int i = 0; i < count; ++i) {
        // i16 gives a signed value; the cast keeps offsets above 32767 positive.
        size_t off = static_cast<uint16_t>(i16(ind, 2 + 2 * static_cast<size_t>(i)));
        std::string name(reinterpret_cast<const char*>(&ind[names + off]));
        std::vector<float> v;
        // The bank has 86 bytes of header, then one record per series: a frequency byte and nobs
        // floats. At 40 observations a record takes 161 bytes, so series 1 starts at byte 247.
        // nobs must match the run's workspace, or each record after the first is read from the
        // wrong place.
        size_t rec = 86 + static_cast<size_t>(i) * (4 * static_cast<size_t>(nobs) + 1);
        for (int t = 0; t < nobs; ++t) v.push_back(f32(bnk, rec + 1 + 4 * static_cast<size_t>(t)));
        out[name] = v;
    }
    return out;
}

// The marker for missing is -0.000001, so the test is a narrow band around it; zero is an ordinary
// value.
bool missing(float v) { return v >= -0.0000011f && v <= -0.0000009f; }

// The text behind the first marker. An absent marker gives an empty string, just as one at the
// very end of the text does.
std::string after(const std::string& text, const std::string& marker) {
    size_t p = text.find(marker);
    return p == std::string::npos ? std::string() : text.substr(p + marker.size());
}

// Runs one small model and compares the files it generates, mostly to the letter. The series enter
// the workspace in the order x, y, z, q, and that order returns in each generated list.
TEST(VanteqEquations, ModelSourcesAndScripts) {
    ScratchDir dir;
    standardFixture();
    // The d line closes the regression; a regression must be followed by an s or d line.
    writeText("m.mod", "f y = x + x[1]\nid z = y*2\nr q = 0.5 + 1.2*x\nd\nend\n");
    std::string out;
    ASSERT_EQ(run({"m.mod"}, out), 0) << out;
    std::string cpp = readText("heart.cpp");
    // rfind from position 0 tests for a prefix, so the date and time that follow are left out of
    // the comparison.
    EXPECT_EQ(cpp.rfind("// heart.cpp -- Created by Vanteq Version 6.115\n// It is now ", 0), 0u);
    EXPECT_NE(cpp.find("\n\n#ifndef HEART_CPP\n#define HEART_CPP\n\n#include \"lib/source/tylosys.h\"\n\n#include \"heart.h\""
                       "\nextern short t;\n\nextern float **coef;\n\nFILE *fmatrix;\nfloat depend;\n#include \"tseries.inc\""
                       "\n/* end of standard prolog */\n"),
              std::string::npos)
        << cpp;
    // Lag 1 becomes index t-1. The numbers of the regression do not appear in the code: they go to
    // heart.dat and are used as coef[0][0] and coef[0][1].
    EXPECT_EQ(after(cpp, "/* end of standard prolog */\n"),
              " y[t]= x[t]+ x[t-1];\n"
              " z[t] = y[t]*2;\n"
              "/* q */ depend = coef[0][0]+coef[0][1]*x[t];\n"
              "        q.modify(depend);\n"
              "void tserin(){\nx.in(\"x\");\ny.in(\"y\");\nz.in(\"z\");\nq.in(\"q\");\n}\n"
              "void uptseries(){\n//Function to replace missing values or macro vrariable with lagged values.\n"
              "if(x[t]< -.0000009 && x[t]> -.0000011) x[t] = x[t-1];\n"
              "if(y[t]< -.0000009 && y[t]> -.0000011) y[t] = y[t-1];\n"
              "if(z[t]< -.0000009 && z[t]> -.0000011) z[t] = z[t-1];\n"
              "if(q[t]< -.0000009 && q[t]> -.0000011) q[t] = q[t-1];\n}\n"
              "\n#endif // HEART_CPP\n\n");
    EXPECT_EQ(readText("heart.dat"), "q\ncoeff =\n0.5  1.2  \n");
    // The number of regressions, then for each its closing letter and its number of coefficients,
    // here 0.5 and 1.2.
    EXPECT_EQ(readText("heart.dim"), "     1\nd  2\n");
    std::string ts = readText("tseries.inc");
    EXPECT_NE(ts.find("//   4 macro variables in model.\n\n#ifndef TSERIES_INC\n#define TSERIES_INC\n\n"
                      "GLOBAL Tseries x, y, z, q;\n\n#endif // TSERIES_INC\n"),
              std::string::npos)
        << ts;
    // No equation computes x, so it alone is exogenous, and it is the only series in exogall.reg
    // and run.xog below.
    EXPECT_EQ(readText("run.gr"),
              "ti    0 x           Exogenous variable\ngr b.x c.x\nti    1 y           Endogenous variable\ngr b.y c.y\n"
              "ti    2 z           Endogenous variable\ngr b.z c.z\nti    3 q           Endogenous variable\ngr b.q c.q\n");
    EXPECT_EQ(readText("exogall.reg"),
              "bank hist b\nmode f\ntdates <StartType> <EndType>\nlimits <StartReg> <EndReg> <EndForecast>\n"
              "ti x\nr b.x = timet\ngr *\nf x = depvar\nsave x.xog\nsty x\nsave off\n");
    EXPECT_EQ(readText("run.xog"), "dos cp hist.bnk base.bnk && cp hist.ind base.ind\nwsb base\nadd x.xog\nwsb ws\n");
    // The count of 4 in two bytes, then the largest lag of each series in one byte: 1 for x
    // because of x[1], 0 for the others.
    EXPECT_EQ(readBytes("run.lag"), (std::vector<unsigned char>{4, 0, 1, 0, 0, 0}));
    std::string callall = readText("callall.cpp");
    EXPECT_NE(callall.find("#include \"lib/source/tylosys.h\"\n#if defined(INCL_MACRO)\n#include \"heart.h\"\n#include \"user.h\"\n"
                           "void callall(){\n\n}\n#endif // INCL_MACRO\n\n#endif // CALLALL_CPP\n"),
              std::string::npos)
        << callall;
    auto w = workspace();
    ASSERT_TRUE(w.count("y"));
    // The first observation of y needs x from before the start of the workspace.
    EXPECT_TRUE(missing(w["y"][0]));
    EXPECT_FLOAT_EQ(w["y"][1], 3.0f);  // x(1)=2 plus x(0)=1
    // x counts up from 1, so this is x(29) = 30 plus x(28) = 29.
    EXPECT_FLOAT_EQ(w["y"][29], 59.0f);
    // The data of x cover 30 observations and the workspace 40, so the rest is missing.
    EXPECT_TRUE(missing(w["x"][30]));
}

// The generated sources compile against a header that declares the names of
// the framework they use.
TEST(VanteqEquations, GeneratedSourcesCompile) {
    ScratchDir dir;
    standardFixture();
    // This add file works on a vector, so iadd turns it into a function, subf, that takes v by
    // reference.
    writeText("sub.add", "vector v = 3,1,x1,x2,x3\ndata v1 1970 1\ndata v2 1970 2\nid v1 = v2 + 1\n");
    // This one only computes a series; it must run without leaving a function, a call or a line of
    // code.
    writeText("pseudo.add", "f w = x*3\n");
    writeText("m.mod",
              "data x1 1970 1 2\ndata x2 1970 3 4\ndata x3 1970 5 6\nisvector v\n"
              "title A model with */ inside\nsh\nf y = @log(x) + x[2] - x[-1]\nf c5 = @cum(cc, x, 0.1)\n"
              "r q = 0.5 - 1.2*x + 3*z\nd\neh\nbreak part2\nsh\nmatrix m = 2,2\nmatrix a = 2,2,c:\\data\\a.txt\n"
              "mop m = m + a\neh\niadd sub.add\niadd pseudo.add\ncc int extra = 1;\nend\n");
    std::string out;
    ASSERT_EQ(run({"m.mod"}, out), 0) << out;
    ASSERT_EQ(system("mkdir -p lib/source"), 0);
    // Stands in for the framework. Declarations are enough, because the compiler is run for syntax
    // only and nothing is linked.
    writeText("lib/source/tylosys.h",
              "#pragma once\n#include <cstdio>\n#define GLOBAL\n#define ERR -1\n"
              "struct Tseries { float& operator[](int); void in(const char*); void modify(float); };\n"
              "struct Vector { float*& operator[](int); };\n"
              "float log(float); float cum(Tseries&, float, double);\n"
              "extern int i, j, k; extern float scratch[9][9]; extern float* vp[100]; extern float dum[100]; extern int cumul[100];\n"
              "extern Vector v; extern float m[2][2], a[2][2];\n");
    writeText("user.h", "");
    // The loop stops at the first source that fails. callall.cpp is compiled with INCL_MACRO
    // defined because its body lies under that condition, and only its messages go to callall.err.
    std::string cmd =
        "cd '" + dir.path() + "' && for f in heart.cpp part2.cpp; do "
        "g++ -std=c++17 -fsyntax-only -I. $f || exit 1; done; "
        "g++ -std=c++17 -fsyntax-only -DINCL_MACRO -I. callall.cpp > callall.err 2>&1";
    EXPECT_EQ(system(cmd.c_str()), 0) << readText("part2.cpp") << readText("heart.cpp");
    std::string callall = readText("callall.cpp");
    EXPECT_NE(callall.find("extern Vector v;\nsubf(v);\n"), std::string::npos) << callall;
    EXPECT_EQ(callall.find("pseudof"), std::string::npos);
    std::string h = readText("heart.h");
    EXPECT_NE(h.find("void subf(Vector& v);\n"), std::string::npos);
    std::string part2 = readText("part2.cpp");
    EXPECT_NE(part2.find("#ifndef PART2_CPP\n#define PART2_CPP\n"), std::string::npos);
    EXPECT_NE(part2.find("\nextern FILE *fmatrix;\nextern float depend;"), std::string::npos);
    // The path goes into a C++ string literal, so each backslash of c:\data\a.txt has to be
    // doubled in the generated file.
    EXPECT_NE(part2.find("fmatrix = fopen(\"c:\\\\data\\\\a.txt\",\"rt\");\n"), std::string::npos) << part2;
    EXPECT_NE(part2.find("  printf(\"can't open c:\\\\data\\\\a.txt \\n\");\n"), std::string::npos) << part2;
    EXPECT_NE(part2.find("\nvoid subf(Vector& v){\n/* initialize vector v */\nv[0][0] = vp["), std::string::npos) << part2;
    // v was declared by isvector, so the names v1 and v2 in the add file are written as elements 1
    // and 2 of v, without a time index.
    EXPECT_NE(part2.find(" v[1] =  v[2]+1;\n}\n"), std::string::npos) << part2;
    EXPECT_EQ(part2.find("w[t]="), std::string::npos);  // no code from the pseudo file
    EXPECT_NE(part2.find("\nint extra = 1;\n"), std::string::npos);
    std::string heart = readText("heart.cpp");
    EXPECT_NE(heart.find("/*  A model with * / inside */\n"), std::string::npos) << heart;
    EXPECT_NE(heart.find(" y[t]=log( x[t])+ x[t-2]- x[t];\n"), std::string::npos) << heart;
    // The minus sign belongs to the coefficient: the code adds each term, and heart.dat holds
    // -1.2.
    EXPECT_NE(heart.find("/* q */ depend = coef[0][0]+coef[0][1]*x[t]+coef[0][2]*z[t];\n"), std::string::npos) << heart;
    EXPECT_EQ(readText("heart.dat"), "q\ncoeff =\n0.5  -1.2  3  \n");
    EXPECT_NE(heart.find("\n#endif // HEART_CPP\n\n"), std::string::npos);
    auto lag = readBytes("run.lag");
    auto w = workspace();
    // The cumulation keeps 0.9 of the previous stock and adds the new x. It starts at 1, so the
    // second value is 0.9*1 + 2 = 2.9.
    EXPECT_FLOAT_EQ(w["cc"][1], 0.9f * 1 + 2);
}

// The series d reads 1, 0, 0.00000005, -4, 2 and is missing from observation 5 on, so each index
// picks one kind of operand: ordinary, zero, nearly zero, negative or missing.
TEST(VanteqEquations, ExpressionsAndMissingValues) {
    ScratchDir dir;
    standardFixture();
    std::string out;
    writeText("m.mod",
              "data d 1970 1 0 0.00000005 -4 2\n"
              "data e1 1970 1 1 1\ndata e2 1970 2\ndata e3 1970 4 4 4\n"
              "f r1 = 10/d\nf r2 = @log(d)\nf r3 = @sqrt(d) + @zero(@miss(d))\nf r4 = @csum(e, 1-3)\n"
              "f r5 = (x + 2)*3 - x/2\nf r6 = @pct(x)\nf r7 = @round(x/3, 2)\nf r8 = @pow(x, -1)\nend\n");
    ASSERT_EQ(run({"m.mod"}, out), 0) << out;
    auto w = workspace();
    EXPECT_FLOAT_EQ(w["r1"][0], 10);
    EXPECT_TRUE(missing(w["r1"][1]));
    // A divisor as small as 0.00000005 counts as zero and gives missing, not a huge quotient.
    EXPECT_TRUE(missing(w["r1"][2]));
    EXPECT_FLOAT_EQ(w["r1"][3], -2.5f);
    EXPECT_TRUE(missing(w["r1"][5]));
    EXPECT_FLOAT_EQ(w["r2"][0], 0);
    // The logarithm of 0 is missing, as is that of -4 below, whereas the square root takes a
    // negative argument as 0.
    EXPECT_TRUE(missing(w["r2"][1]));
    EXPECT_TRUE(missing(w["r2"][3]));
    EXPECT_FLOAT_EQ(w["r3"][1], 0);                   // sqrt(0) + zero(miss(0))
    EXPECT_FLOAT_EQ(w["r3"][3], 0 + -4);              // negative under the root taken as 0
    EXPECT_FLOAT_EQ(w["r3"][5], 0);                   // missing: sqrt gives 0, zero gives 0
    // At the first observation the members are 1, 2 and 4.
    EXPECT_FLOAT_EQ(w["r4"][0], 7);
    // e2 has no second value, and one missing member makes the whole sum missing.
    EXPECT_TRUE(missing(w["r4"][1]));
    EXPECT_TRUE(missing(w["r4"][3]));
    EXPECT_FLOAT_EQ(w["r5"][0], 9 - 0.5f);
    EXPECT_TRUE(missing(w["r6"][0]));
    // x goes from 1 to 2, a rise of 100 percent; the first observation has nothing to compare
    // with.
    EXPECT_FLOAT_EQ(w["r6"][1], 100);
    EXPECT_FLOAT_EQ(w["r7"][0], 0.33f);
    // x is 4 here, and 4 to the power -1 is 0.25.
    EXPECT_FLOAT_EQ(w["r8"][3], 0.25f);
}

// Each faulty statement must give its own message and exit status 1. The first one fails because a
// is quarterly and x annual.
TEST(VanteqEquations, ExpressionErrorsEndTheRun) {
    struct Case {
        const char* statement;
        const char* message;
    } cases[] = {
        {"data a 1970.1 1 2 3\nf b = a*x\n", "\r\nFrequency conflict in expression.\r\n"},
        {"f b = x + * 2\n", "\r\nBad syntax in expression.\r\n"},
        {"f b = (x + 2\n", " \n error in f command; check parentheses"},
        {"f b = @nope(x)\n", " nope is not a recognized function"},
        {"f b = nothere + 1\n", "\nCannot find nothere.\n"},
        {"f b = @qtoa + x\n", "syntax error in conversion function"},
        {"f b = @atoq(x\n", "syntax error in interpolation function"},
        {"f b = @csum(x, 1:3)\n", "named groups are not available"},
        {"f b.c = x\n", "\nError:  b.c cannot be a C++ name.\n"},
        {"f int = x\n", "\nError:  int cannot be a C++ name.\n"},
    };
    for (const Case& c : cases) {
        // A new folder for each case, so that no files of an earlier run are found by a later one.
        ScratchDir dir;
        standardFixture();
        // The end command is still given, so status 1 is not owed to input that ran out.
        writeText("m.mod", std::string(c.statement) + "end\n");
        std::string out;
        EXPECT_EQ(run({"m.mod"}, out), 1) << c.statement;
        EXPECT_NE(out.find(c.message), std::string::npos) << c.statement << out;
    }
    // A constant added to a quarterly series is added to every quarter.
    ScratchDir dir;
    standardFixture();
    // A date written 1970.1 makes the data quarterly. The constant 1 has no frequency of its own,
    // so no conflict arises.
    writeText("m.mod", "data a 1970.1 1 2 3\nf b = a + 1\nend\n");
    std::string out;
    ASSERT_EQ(run({"m.mod"}, out), 0) << out;
    auto w = workspace();
    EXPECT_FLOAT_EQ(w["b"][2], 4);
    // b is the second series after a, so its record starts 161 bytes after the first one.
    EXPECT_EQ(readBytes("ws.bnk")[86 + 161], 4);  // frequency byte of b
}

// Converts between quarterly and annual series in both directions. Checks that go from annual to
// quarterly compare totals, not single quarters, except where the last quarter is fixed by the
// year.
TEST(VanteqEquations, FrequencyConversions) {
    ScratchDir dir;
    standardFixture();
    writeText("table.txt", "0 0\n1 10\n2 40\n");
    writeText("m.mod",
              "data qs 1970.1 1 2 3 4 5 6 7 8 9 10\n"
              "f qz = @zero(qs)\nf a = @qtoa(qz)\nf ae = @qtoae(qz)\n"
              "data an 1970 4 8 6 10 12\nf q = @atoq(an)\nf qe = @atoqe(an)\n"
              "f t = @interp(table.txt, x)\nf ind = @atoqi(an, @atoq(an))\nend\n");
    std::string out;
    ASSERT_EQ(run({"m.mod"}, out), 0) << out;
    auto w = workspace();
    // The average of the quarters 1, 2, 3, 4; the next year averages 5 to 8 and gives 6.5.
    EXPECT_FLOAT_EQ(w["a"][0], 2.5f);
    EXPECT_FLOAT_EQ(w["a"][1], 6.5f);
    // Only 9 and 10 are nonzero in this year, and the result expected is 0, not the average 4.75.
    EXPECT_FLOAT_EQ(w["a"][2], 0);
    EXPECT_FLOAT_EQ(w["a"][9], 0);
    // The end-of-period form takes the last quarter of the year, here 8, where the averaging form
    // gives 6.5.
    EXPECT_FLOAT_EQ(w["ae"][1], 8);
    // Quarterly flows at annual rates average to the year's value.
    float annual[] = {4, 8, 6, 10, 12};
    for (int y = 0; y < 5; ++y) {
        double s = 0;
        // Quarter q of year y is observation 4*y + q, so year 1 covers observations 4 to 7.
        for (int q = 0; q < 4; ++q) s += w["q"][static_cast<size_t>(4 * y + q)];
        EXPECT_NEAR(s / 4, annual[y], 1e-4) << y;
    }
    // Five annual values fill 20 quarters, so number 20 is the first one without data.
    EXPECT_TRUE(missing(w["q"][20]));
    // End-of-period levels: the last quarter of each year holds the year's value.
    EXPECT_FLOAT_EQ(w["qe"][3], 4);
    EXPECT_FLOAT_EQ(w["qe"][7], 8);
    EXPECT_FLOAT_EQ(w["qe"][19], 12);
    // @interp: 1.5 between points, beyond the last x the last y.
    EXPECT_FLOAT_EQ(w["t"][0], 10);
    // x is 2 here, the last point in the table; at the next check it is 6, past the table, and the
    // result stays 40.
    EXPECT_FLOAT_EQ(w["t"][1], 40);
    EXPECT_FLOAT_EQ(w["t"][5], 40);
    // Distributing along a smooth indicator keeps the annual totals.
    for (int y = 0; y < 5; ++y) {
        double s = 0;
        for (int q = 0; q < 4; ++q) s += w["ind"][static_cast<size_t>(4 * y + q)];
        EXPECT_NEAR(s / 4, annual[y], 1e-3) << y;
    }
}

// After an s line come two lines that are copied as they stand, then the covariance matrix of the
// coefficients. What is written to heart.dat is a factor R whose product with its transpose gives
// the matrix back.
TEST(VanteqEquations, SLineFactor) {
    ScratchDir dir;
    standardFixture();
    // Coefficient covariance of three coefficients; R Rt must give it back.
    double A[3][3] = {{4, 1, 0.5}, {1, 3, 0.2}, {0.5, 0.2, 2}};
    std::string m = "r q = 1 + 2*x + 3*z\ns\nfirst copied line\nsecond copied line\n";
    // Commas and spaces are mixed on purpose: both must separate the numbers of a row.
    for (auto& row : A) m += std::to_string(row[0]) + ", " + std::to_string(row[1]) + " " + std::to_string(row[2]) + "\n";
    // The two empty lines are the copied lines of this regression. Its matrix has the eigenvalues
    // 1 and -1, so it has no real factor.
    writeText("m.mod", m + "r x = 1 + 2*z\ns\n\n\n1 0\n0 -1\nend\n");
    std::string out;
    ASSERT_EQ(run({"m.mod"}, out), 0) << out;
    EXPECT_EQ(readText("heart.dim"), "     2\ns  3\ns  2\n");
    std::string dat = readText("heart.dat");
    std::string tail = after(dat, "second copied line\n");
    double R[3][3];
    ASSERT_EQ(sscanf(tail.c_str(), "%lf %lf %lf %lf %lf %lf %lf %lf %lf", &R[0][0], &R[0][1], &R[0][2], &R[1][0],
                     &R[1][1], &R[1][2], &R[2][0], &R[2][1], &R[2][2]),
              9)
        << dat;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            // Element i, j of R times its transpose. The test compares the product because R
            // itself is not unique: its columns may change sign or order without changing the
            // product.
            double s = 0;
            for (int k = 0; k < 3; ++k) s += R[i][k] * R[j][k];
            EXPECT_NEAR(s, A[i][j], 2e-5) << i << j;
        }
    // A negative eigenvalue is reported and its column is zero.
    EXPECT_NE(out.find("Matrix not positive definite. Characteristic value set to 0.\n"), std::string::npos);
    std::string second = after(dat, "x\ncoeff =\n");
    double S[4];
    ASSERT_EQ(sscanf(after(second, "\n\n\n").c_str(), "%lf %lf %lf %lf", &S[0], &S[1], &S[2], &S[3]), 4) << second;
    // The numbers are read row by row, so S[0] and S[2] form the first column. Either column may
    // belong to the negative eigenvalue.
    EXPECT_TRUE((S[0] == 0 && S[2] == 0) || (S[1] == 0 && S[3] == 0)) << second;
    // A zero element left of the diagonal: the Householder step takes the
    // plus sign there, which fixes the signs of the factor's columns. Worked
    // by hand: eigenvalues 3, 1 and 3 with eigenvectors (0,1,0),
    // (1,0,-1)/sqrt 2 and (1,0,1)/sqrt 2.
    writeText("m.mod", "r q = 1 + 2*x + 3*z\ns\nl1\nl2\n2 0 1\n0 3 0\n1 0 2\nend\n");
    ASSERT_EQ(run({"m.mod"}, out), 0) << out;
    // Each column is an eigenvector times the square root of its eigenvalue: 1.732051 is the root
    // of 3, and 1.224745 is that root divided by the root of 2.
    EXPECT_EQ(after(readText("heart.dat"), "l1\nl2\n"),
              "\n    0.000000      0.707107      1.224745  "
              "\n    1.732051      0.000000      0.000000  "
              "\n    0.000000     -0.707107      1.224745  \n");
    // A regression without coefficients has an empty factor.
    writeText("m.mod", "r q = x\ns\na\nb\nend\n");
    EXPECT_EQ(run({"m.mod"}, out), 0) << out;
    EXPECT_EQ(readText("heart.dat"), "q\ncoeff =\n\na\nb\n\n");
    // A regression without its s or d line stops the run.
    writeText("m.mod", "r q = 1 + 2*x\nend\n");
    EXPECT_EQ(run({"m.mod"}, out), 1);
    EXPECT_NE(out.find("An S or D line must follow regression."), std::string::npos);
}

TEST(VanteqEquations, VectorsAndMatrices) {
    ScratchDir dir;
    standardFixture();
    // The clear empties the list of vector names before listvector prints it, so the name a must
    // not show up in the output.
    std::string m = "isvector a b\nisvector clear\nlistvector\n"
                    "data x1 1970 1\ndata x2 1970 2\ndata x3 1970 3\nf u = x2[1]\n"
                    "vector v = 3,1,x1,x2,x3\nmatrix p = 2,3\nmatrix r = 3,1\nmop r = p * v\nmop p = p '\n";
    writeText("m.mod", m + "end\n");
    std::string out;
    // p is 2 by 3 and v is 3 by 1, so p * v is 2 by 1 and does not fit r, which is 3 by 1. The
    // transpose of p is 3 by 2 and does not fit p.
    ASSERT_EQ(run({"m.mod"}, out), 1) << out;  // the product and the transpose have wrong dimensions
    EXPECT_EQ(out.find("         a"), std::string::npos);
    std::string cpp = readText("heart.cpp");
    // x2 was used with lag 1 in the f statement, and its element is the one that is initialised
    // from t-1.
    EXPECT_NE(cpp.find("/* initialize vector v */\nv[0][0] = vp[0][t];\nv[1][0] = vp[1][t-1];\nv[2][0] = vp[2][t];\n"),
              std::string::npos)
        << cpp;
    EXPECT_NE(cpp.find("/* initialize matrix p */\nfor(i=0;i<2;i++)\nfor(j=0;j<3;j++)\np[i][j]=0;\n"), std::string::npos);
    // An operation with wrong dimensions must leave no code behind.
    EXPECT_EQ(cpp.find("scratch"), std::string::npos);
    EXPECT_NE(out.find("\nwrong dimensions."), std::string::npos);

    // The product p * p fails on its inner dimensions, 3 against 2; the second definition of p is
    // refused as a duplicate.
    writeText("m.mod", "matrix p = 2,3\nmatrix s = 2,2\nmop s = p * p\nmatrix p = 1,1\nend\n");
    EXPECT_EQ(run({"m.mod"}, out), 1);
    EXPECT_NE(out.find("\nDuplicated matrix name p ."), std::string::npos);

    // The table holds 40 vectors and matrices.
    m.clear();
    // Defines m0 to m40; the first 40 fill the table, so m40 is the one refused.
    for (int i = 0; i < 41; ++i) m += "matrix m" + std::to_string(i) + " = 1,1\n";
    writeText("m.mod", m + "end\n");
    EXPECT_EQ(run({"m.mod"}, out), 1);
    EXPECT_NE(out.find("no room for m40"), std::string::npos) << out;
    // A vector has room for as many elements as its dimension says.
    writeText("m.mod", "vector v = 2,1,x,z,q\nend\n");
    EXPECT_EQ(run({"m.mod"}, out), 1);
    EXPECT_NE(out.find("vector v has room for 2 elements"), std::string::npos) << out;
    // The dimensions must come before the elements; the reversed order brings up the message with
    // the correct form.
    writeText("m.mod", "vector v = x, 2, 1\nend\n");
    EXPECT_EQ(run({"m.mod"}, out), 1);
    EXPECT_NE(out.find("\n The correct form of vector command is:"), std::string::npos);
}

TEST(VanteqEquations, VectorElementsInIdentitiesAndRegressions) {
    // Elements are written as vector entries; those that are nowhere in the
    // data are reported and listed in vanteq.chk like any missing series.
    struct Case {
        const char* model;
        const char* code;   // the equation's line in heart.cpp
        const char* chk;    // vanteq.chk after its header
        int status;
    };
    // In the second and third cases elements are missing from the data. Their code is still
    // written in full, and only the messages and the exit status tell of the error.
    const Case cases[] = {
        {"data c1 1970 1 2\ndata c2 1970 3\nid c1 = c1 + c2\n", " c[1] =  c[1]+ c[2];\n", "", 0},
        {"data c1 1970 1 2\nid c1 = c1 + c2\n", " c[1] =  c[1]+ c[2];\n", "Cannot find c2.\n", 1},
        {"data c1 1970 1 2\nr c1 = 0.5 + 2*c3 + 3*c4\nd\n", " c[1] = coef[0][0]+coef[0][1]* c[3]+coef[0][2]* c[4];\n",
         "Cannot find c3.\nCannot find c4.\n", 1},
    };
    for (const Case& c : cases) {
        ScratchDir dir;
        standardFixture();
        writeText("m.mod", std::string("isvector c\n") + c.model + "end\n");
        std::string out;
        EXPECT_EQ(run({"m.mod"}, out), c.status) << c.model << out;
        // The equation must be the first thing after the prolog, so the comparison is anchored at
        // position 0.
        EXPECT_EQ(after(readText("heart.cpp"), "/* end of standard prolog */\n").rfind(c.code, 0), 0u)
            << c.model << readText("heart.cpp");
        std::string chk = readText("vanteq.chk");
        EXPECT_EQ(chk.rfind("VANTEQ.CHK -- Created by Vanteq Version 6.115\n// It is now ", 0), 0u) << chk;
        // The header of vanteq.chk ends with a full stop and two empty lines; what follows must be
        // just the missing names.
        EXPECT_EQ(after(chk, ".\n\n\n"), c.chk) << c.model;
        if (*c.chk) {
            EXPECT_NE(out.find("\nCannot find c"), std::string::npos) << out;
            EXPECT_NE(out.find(" not found.\n"), std::string::npos) << out;
        }
    }
}

// The lookup of such an element returns 0, which is also the workspace index of z, the first
// series used. Taken for an index, it would mark z as computed by the identity.
TEST(VanteqEquations, VectorElementFromTheBankOnTheLeftMarksNoSeriesEndogenous) {
    // c1 is only in the bank: the identity reads it without copying it, and
    // z, which no equation computes, stays exogenous in the scripts.
    ScratchDir dir;
    std::vector<float> ones(30, 1.0f);
    writeStandardBank("hist", 1970, 1, 30, {{"x", 1, ones}, {"z", 1, ones}, {"c1", 1, ones}});
    writeText("build.cfg", buildCfg());
    writeText("m.mod", "isvector c\nf y = z*2\nid c1 = x + c1\nend\n");
    std::string out;
    ASSERT_EQ(run({"m.mod"}, out), 0) << out;
    EXPECT_NE(readText("heart.cpp").find(" c[1] = x[t]+ c[1];\n"), std::string::npos);
    // c1 has no entry because it was not copied into the workspace; z and x count as exogenous,
    // and so both appear in run.xog.
    EXPECT_EQ(readText("run.gr"), "ti    0 z           Exogenous variable\ngr b.z c.z\n"
                                  "ti    1 y           Endogenous variable\ngr b.y c.y\n"
                                  "ti    2 x           Exogenous variable\ngr b.x c.x\n");
    EXPECT_EQ(readText("run.xog"), "dos cp hist.bnk base.bnk && cp hist.ind base.ind\nwsb base\nadd z.xog\nadd x.xog\nwsb ws\n");
}

TEST(VanteqEquations, VectorBuiltFromBankSeriesNamedAsItsElements) {
    // v1 and v2 are only in the bank; the vector's elements must point at
    // their own workspace series, after x (0) and y (1).
    ScratchDir dir;
    // The two elements have different values, so a swapped or repeated series would show.
    std::vector<float> ones(30, 1.0f), fives(30, 5.0f), sixes(30, 6.0f);
    writeStandardBank("hist", 1970, 1, 30, {{"x", 1, ones}, {"v1", 1, fives}, {"v2", 1, sixes}});
    writeText("build.cfg", buildCfg());
    writeText("m.mod", "isvector v\nf y = x\nvector v = 2,1,v1,v2\nend\n");
    std::string out;
    ASSERT_EQ(run({"m.mod"}, out), 0) << out;
    // v is a declared vector, so v1 and v2 could pass for its elements, for which a lookup gives
    // 0. Both pointers would then lead to vp[0], which is x.
    EXPECT_NE(readText("heart.cpp").find("/* initialize vector v */\nv[0][0] = vp[2][t];\nv[1][0] = vp[3][t];\n"),
              std::string::npos)
        << readText("heart.cpp");
    EXPECT_NE(readText("tseries.inc").find("GLOBAL Tseries x, y, v1, v2;\n"), std::string::npos);
    auto w = workspace();
    ASSERT_EQ(w["v2"].size(), 40u);
    EXPECT_FLOAT_EQ(w["v2"][0], 6.0f);
    EXPECT_TRUE(missing(w["v2"][30]));
}

// Numbers may stand alone or form a range, and parentheses take members out: 1-3 (2) is 1 + 3 = 4.
TEST(VanteqEquations, CsumGroupMembers) {
    // e1 = 1, e2 = 2, e3 = 3 at the first observation; members written one
    // after another are separate members, in the sum and in the code.
    struct Case {
        const char* group;
        float sum;
        const char* code;
    };
    const Case cases[] = {
        {"1 3", 4.0f, " s[t]=e.csum(\"1 3\");\n"},
        {"1-3", 6.0f, " s[t]=e.csum(\"1-3\");\n"},
        {"1-3 (2)", 4.0f, " s[t]=e.csum(\"1-3(2)\");\n"},
        {"2 3 1", 6.0f, " s[t]=e.csum(\"2 3 1\");\n"},
    };
    for (const Case& c : cases) {
        ScratchDir dir;
        standardFixture();
        writeText("m.mod", std::string("data e1 1970 1\ndata e2 1970 2\ndata e3 1970 3\nf s = @csum(e, ") + c.group +
                               ")\nend\n");
        std::string out;
        ASSERT_EQ(run({"m.mod"}, out), 0) << c.group << out;
        EXPECT_FLOAT_EQ(workspace()["s"][0], c.sum) << c.group;
        // The group is passed on as text, separators included, since 1 3 and 13 would name
        // different members; the space before a parenthesis is dropped.
        EXPECT_NE(readText("heart.cpp").find(c.code), std::string::npos) << c.group << readText("heart.cpp");
    }
}

// Checks the layout of the declarations for many series and the hand-over from one source file to
// the next at a break.
TEST(VanteqEquations, BreakIaddAndTseriesLayout) {
    ScratchDir dir;
    standardFixture();
    std::string m;
    for (int i = 0; i < 9; ++i) m += "data s" + std::to_string(i) + " 1970 1\n";
    writeText("m.mod", m + "break mod2\nend\n");
    std::string out;
    ASSERT_EQ(run({"m.mod"}, out), 0) << out;
    // A line takes eight names, so nine series force one line break, after the comma.
    EXPECT_NE(readText("tseries.inc").find("GLOBAL Tseries s0, s1, s2, s3, s4, s5, s6, s7, \ns8;\n"), std::string::npos);
    // heart.cpp got no equations before the break, so its closing guard follows the prolog
    // directly; tserin goes to mod2.cpp, the file open at the end.
    EXPECT_NE(readText("heart.cpp").find("/* end of standard prolog */\n\n#endif // HEART_CPP\n\n"), std::string::npos);
    std::string mod2 = readText("mod2.cpp");
    EXPECT_NE(mod2.find("void tserin(){"), std::string::npos);
    EXPECT_NE(mod2.find("\n#endif // MOD2_CPP\n\n"), std::string::npos);
    // The name of an add file must make a function name.
    writeText("1x.add", "f y = x\n");
    writeText("m.mod", "iadd \"1x.add\"\nend\n");
    EXPECT_EQ(run({"m.mod"}, out), 1);
    // The function name is the file name without its extension plus an f. 1xf starts with a digit,
    // which C++ does not allow.
    EXPECT_NE(out.find("1xf cannot be the name of a function"), std::string::npos);
}

}  // namespace
