#pragma once
// Reading a PDF back as the paper would show it: poppler's pdftoppm renders the page, and
// pdfimages lists the pictures the file holds. Both come with poppler-utils.
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QTransform>
#include <optional>
#include <utility>

namespace pdfback {

inline bool available() {
  return !QStandardPaths::findExecutable("pdftoppm").isEmpty() &&
         !QStandardPaths::findExecutable("pdfimages").isEmpty();
}

// The first page at `dpi`, grey; null when the renderer fails. `stem` names the output file.
inline QImage render(const QString& pdf, int dpi, const QString& stem) {
  QProcess p;
  p.start(QStandardPaths::findExecutable("pdftoppm"),
          {"-r", QString::number(dpi), "-gray", "-singlefile", pdf, stem});
  if (!p.waitForFinished(120000) || p.exitCode() != 0) return {};
  return QImage(stem + ".pgm");
}

// How many pictures the file holds (their transparency masks left out); none when it cannot
// be listed.
inline std::optional<int> imageCount(const QString& pdf) {
  QProcess p;
  p.start(QStandardPaths::findExecutable("pdfimages"), {"-list", pdf});
  if (!p.waitForFinished(60000) || p.exitCode() != 0) return std::nullopt;
  // Two header lines, then one line per picture: page, number, type, ...
  const QList<QByteArray> lines = p.readAllStandardOutput().split('\n');
  int n = 0;
  for (qsizetype i = 2; i < lines.size(); ++i) {
    const QList<QByteArray> fields = lines[i].simplified().split(' ');
    if (fields.size() > 2 && fields[2] == "image") ++n;
  }
  return n;
}

inline bool dark(QRgb c) {
  return qGray(c) < 128;
}

// The longest run of dark pixels on row y: its first x and its length.
inline std::pair<int, int> longestDarkRun(const QImage& img, int y) {
  int bestStart = -1, best = 0;
  for (int x = 0; x < img.width();) {
    if (!dark(img.pixel(x, y))) {
      ++x;
      continue;
    }
    const int start = x;
    while (x < img.width() && dark(img.pixel(x, y))) ++x;
    if (x - start > best) {
      best = x - start;
      bestStart = start;
    }
  }
  return {bestStart, best};
}

// The longest dark run over rows [y0, y1].
inline std::pair<int, int> longestDarkRun(const QImage& img, int y0, int y1) {
  std::pair<int, int> best{-1, 0};
  for (int y = y0; y <= y1; ++y) {
    const auto run = longestDarkRun(img, y);
    if (run.second > best.second) best = run;
  }
  return best;
}

// The longest dark run over columns [x0, x1].
inline std::pair<int, int> longestDarkColumnRun(const QImage& img, int x0, int x1) {
  const QImage turned = img.transformed(QTransform(0, 1, 1, 0, 0, 0));
  return longestDarkRun(turned, x0, x1);
}

}  // namespace pdfback
