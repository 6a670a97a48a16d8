// krvmap's palette, measured by CIEDE2000, the colour difference that
// follows what eyes see (less than about 10 is hard to tell apart): the
// formula is written out here, held against the published reference pairs,
// and then every pair of colours that can meet on a picture is measured.

#include <gtest/gtest.h>

#include <cmath>
#include <iostream>
#include <string>
#include <vector>

#include "palette.h"

namespace {

struct Lab {
    double l, a, b;
};

// sRGB (D65) to CIELAB: undo the transfer curve, to XYZ, to L*a*b*.
Lab lab_of(Colour c) {
    const auto linear = [](uint8_t v) {
        const double x = v / 255.0;
        return x <= 0.04045 ? x / 12.92 : std::pow((x + 0.055) / 1.055, 2.4);
    };
    const double r = linear(c.red), g = linear(c.green), b = linear(c.blue);
    const double x = (0.4124564 * r + 0.3575761 * g + 0.1804375 * b) / 0.95047;
    const double y = 0.2126729 * r + 0.7151522 * g + 0.0721750 * b;
    const double z = (0.0193339 * r + 0.1191920 * g + 0.9503041 * b) / 1.08883;
    const auto f = [](double t) { return t > 216.0 / 24389.0 ? std::cbrt(t) : (24389.0 / 27.0 * t + 16.0) / 116.0; };
    return {116 * f(y) - 16, 500 * (f(x) - f(y)), 200 * (f(y) - f(z))};
}

double radians(double degrees) { return degrees * M_PI / 180; }

// CIEDE2000 (Sharma, Wu and Dalal's statement of it), with kL = kC = kH = 1.
double ciede2000(Lab p, Lab q) {
    const double c7 = std::pow((std::hypot(p.a, p.b) + std::hypot(q.a, q.b)) / 2, 7);
    const double g = 0.5 * (1 - std::sqrt(c7 / (c7 + std::pow(25.0, 7))));
    const double a1 = (1 + g) * p.a, a2 = (1 + g) * q.a;
    const double c1 = std::hypot(a1, p.b), c2 = std::hypot(a2, q.b);
    const auto hue = [](double b, double a) {
        if (a == 0 && b == 0) return 0.0;
        const double h = std::atan2(b, a) * 180 / M_PI;
        return h < 0 ? h + 360 : h;
    };
    const double h1 = hue(p.b, a1), h2 = hue(q.b, a2);
    double dh = 0;
    if (c1 * c2 != 0) dh = h2 - h1 > 180 ? h2 - h1 - 360 : h2 - h1 < -180 ? h2 - h1 + 360 : h2 - h1;
    const double dl = q.l - p.l, dc = c2 - c1, dbig_h = 2 * std::sqrt(c1 * c2) * std::sin(radians(dh / 2));
    const double l = (p.l + q.l) / 2, c = (c1 + c2) / 2;
    double h = h1 + h2;
    if (c1 * c2 != 0) h = std::fabs(h1 - h2) <= 180 ? h / 2 : h < 360 ? (h + 360) / 2 : (h - 360) / 2;
    const double t = 1 - 0.17 * std::cos(radians(h - 30)) + 0.24 * std::cos(radians(2 * h)) +
                     0.32 * std::cos(radians(3 * h + 6)) - 0.20 * std::cos(radians(4 * h - 63));
    const double turn = 30 * std::exp(-std::pow((h - 275) / 25, 2));
    const double rc = 2 * std::sqrt(std::pow(c, 7) / (std::pow(c, 7) + std::pow(25.0, 7)));
    const double sl = 1 + 0.015 * std::pow(l - 50, 2) / std::sqrt(20 + std::pow(l - 50, 2));
    const double sc = 1 + 0.045 * c, sh = 1 + 0.015 * c * t;
    const double rt = -std::sin(radians(2 * turn)) * rc;
    const double el = dl / sl, ec = dc / sc, eh = dbig_h / sh;
    return std::sqrt(el * el + ec * ec + eh * eh + rt * ec * eh);
}

double distance(Colour p, Colour q) { return ciede2000(lab_of(p), lab_of(q)); }

struct Named {
    std::string name;
    Colour colour;
};

// The 28 colours a square can have.
std::vector<Named> square_colours() {
    std::vector<Named> squares;
    for (int d = 0; d < designation_count; ++d) squares.push_back({designation_table[d].name, designation_colours[d]});
    squares.push_back({"unseen", unseen_colour});
    squares.push_back({"unknown", unknown_colour});
    return squares;
}

}  // namespace

// Pairs from the published test data, chosen for the formula's corners: a
// hue difference across 0/360 degrees, one grey, large and small steps.
TEST(MapPalette, Ciede2000GivesTheReferenceDifferences) {
    struct Pair {
        Lab p, q;
        double difference;
    };
    const Pair pairs[] = {
        {{50, 2.6772, -79.7751}, {50, 0, -82.7485}, 2.0425},
        {{50, 0, 0}, {50, -1, 2}, 2.3669},
        {{50, 2.49, -0.001}, {50, -2.49, 0.0009}, 7.1792},
        {{50, 2.49, -0.001}, {50, -2.49, 0.0011}, 7.2195},
        {{50, -0.001, 2.49}, {50, 0.0011, -2.49}, 4.7461},
        {{50, 2.5, 0}, {73, 25, -18}, 27.1492},
        {{60.2574, -34.0099, 36.2677}, {60.4626, -34.1751, 39.4387}, 1.2644},
        {{22.7233, 20.0904, -46.6940}, {23.0331, 14.9730, -42.5619}, 2.0373},
        {{90.9257, -0.5406, -0.9208}, {88.6381, -0.8985, -0.7239}, 1.5381},
    };
    for (const Pair& pair : pairs) {
        EXPECT_NEAR(ciede2000(pair.p, pair.q), pair.difference, 5e-5) << pair.difference;
        EXPECT_NEAR(ciede2000(pair.q, pair.p), pair.difference, 5e-5) << pair.difference;
    }
}

// Squares at least 10 apart; countries at least 20 apart, and at least 20
// from every square, which a ring can surround and an owner's fill can
// border at any size, and from the ring's dark inner edge.
TEST(MapPalette, EveryColourThatCanMeetAnotherDiffersEnough) {
    const std::vector<Named> squares = square_colours();
    double smallest = 1000;
    std::string closest;
    for (std::size_t i = 0; i < squares.size(); ++i) {
        for (std::size_t j = i + 1; j < squares.size(); ++j) {
            const double d = distance(squares[i].colour, squares[j].colour);
            EXPECT_GE(d, 10) << squares[i].name << " and " << squares[j].name;
            if (d < smallest) {
                smallest = d;
                closest = squares[i].name + " and " + squares[j].name;
            }
        }
    }
    RecordProperty("smallest_square_distance", std::to_string(smallest) + " (" + closest + ")");
    std::cout << "smallest distance between two square colours: " << smallest << " (" << closest << ")\n";
    for (int n = 0; n < country_count; ++n) {
        for (int m = n + 1; m < country_count; ++m) {
            EXPECT_GE(distance(country_colours[n], country_colours[m]), 20) << "countries " << n << " and " << m;
        }
        for (const Named& square : squares) {
            EXPECT_GE(distance(country_colours[n], square.colour), 20) << "country " << n << " on " << square.name;
        }
        EXPECT_GE(distance(country_colours[n], ring_edge_colour), 20) << "country " << n << " and the ring's edge";
    }
}
