// The graphics of a decoded job, for the tests: HP-GL/2 polygons (encoded polylines back
// to absolute points with the pen's state, Bezier commands, polygon mode), PCL XL paths,
// PCL5 pattern downloads with their headers and rows, and PCL XL raster patterns
// reassembled from their blocks, each checked for the form it must have. The figures of
// an engine path in the same shape, to compare with.
#pragma once

#include "job_decoder.h"

#include <win/engine.h>

#include <string>
#include <vector>

namespace zbtest {

struct Point {
  long x = 0, y = 0;
  bool operator==(const Point&) const = default;
};

// A run of lines (one point each) or of Bezier triples.
struct Segment {
  bool bezier = false;
  std::vector<Point> points;
  bool operator==(const Segment&) const = default;
};

struct Figure {
  Point start;
  std::vector<Segment> segments;
  bool closed = false;
  bool operator==(const Figure&) const = default;
  std::string Describe() const;
};

// An HP-GL/2 polygon from PM0 to PM2: its figures in dots (a figure whose end was marked
// with "PU" is open), and where it lies in the job.
struct HpglPolygon {
  std::vector<Figure> figures;
  size_t firstItem = 0, lastItem = 0;
};

// A PCL XL path from NewPath to the operator that used it (PaintPath, SetClipReplace, or
// 0 when another path began first).
struct XlPath {
  std::vector<Figure> figures;
  BYTE usedBy = 0;
};

// One decoded encoded-polyline number list: the PE parameters as points (absolute unless
// marked relative, pen up as marked).
struct PePoint {
  long x = 0, y = 0;
  bool penUp = false;
  bool absolute = false;
};
std::vector<PePoint> DecodePolylineEncoded(const std::string& parameters, std::vector<std::string>& errors);

// A PCL5 user pattern: the id selected before it ("\e*c%dG"), its header and its rows.
struct PclPattern {
  long id = -1;
  int format = 0, encoding = 0, height = 0, width = 0, xResolution = 0, yResolution = 0;
  std::vector<std::vector<BYTE>> rows;
  // Pixel (x, y): the bit (encoding 1) or the byte (encoding 8).
  int Pixel(int x, int y) const;
};

// A PCL XL raster pattern with its attributes and its rows.
struct XlPattern {
  long id = 0, width = 0, height = 0, colorDepth = -1, colorMapping = -1, destinationWidth = 0, destinationHeight = 0,
       persistence = -1;
  int colorSpace = 0;  // of the last SetColorSpace before it
  size_t blocks = 0;
  std::vector<std::vector<BYTE>> rows;
};

struct JobGraphics {
  std::vector<HpglPolygon> polygons;
  std::vector<XlPath> xlPaths;
  std::vector<PclPattern> pclPatterns;
  std::vector<XlPattern> xlPatterns;
  std::vector<std::string> errors;
};

JobGraphics DecodeGraphics(const DecodedJob& job);

// The figures of an engine path in dots (28.4 shifted right by 4, plus an offset).
std::vector<Figure> FiguresOfPath(PATHOBJ* path, long dx = 0, long dy = 0);
std::string Describe(const std::vector<Figure>& figures);

}  // namespace zbtest
