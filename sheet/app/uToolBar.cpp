/*
 * Builds the tool bar. Every icon is drawn in code on a square bitmap through the platform Canvas,
 * converted to a QImage, and has one key colour made transparent. The constructor lays the buttons
 * out left to right in a QHBoxLayout on Panel2, with fixed gaps between the groups and a final
 * stretch. Each button is wired to its entry in Actions. The colour, thickness and arrow buttons
 * bind their tag through tagged, and a button whose action is empty gets no connection.
 */
#include "uToolBar.h"

#include <QHBoxLayout>
#include <QImage>
#include <QPixmap>
#include <utility>
#include <vector>

#include "platform/Bitmap.h"
#include "platform/Canvas.h"
#include "platform/QtBridge.h"

using platform::Canvas;
using platform::rgb;
using platform::TColor;
using platform::TPoint;

namespace {

// Every icon coordinate below is laid out on an S × S square, with S = 24.
constexpr int S = TToolBar::kIconSize;
// Drawn first and made transparent afterwards; no glyph uses it.
constexpr TColor kKey = rgb(1, 254, 253);
constexpr TColor kInk = rgb(0, 0, 64);
constexpr TColor kRed = rgb(255, 0, 0);

// The colours of the colour buttons, by tag 1 to 6.
constexpr TColor kSwatches[] = {rgb(0, 0, 0),   rgb(0, 0, 255),   rgb(255, 0, 0),
                                rgb(0, 255, 0), rgb(255, 255, 0), rgb(255, 0, 255)};

template <class Draw>
QIcon drawnIcon(Draw draw) {
  // The bitmap starts filled with the key colour, so any pixel the drawing leaves untouched
  // becomes transparent below.
  platform::Bitmap bitmap(S, S, kKey);
  Canvas c(bitmap);
  draw(c);
  // ARGB32 gives an alpha channel and a scanline that is an array of QRgb, which the
  // reinterpret_cast relies on.
  QImage image = platform::qimage(bitmap).convertToFormat(QImage::Format_ARGB32);
  const QRgb key = platform::toPixel(kKey);
  for (int y = 0; y < image.height(); ++y) {
    auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < image.width(); ++x)
      if (row[x] == key) row[x] = 0;
  }
  return QIcon(QPixmap::fromImage(image));
}

// Sets the pen on every call, so a helper never depends on the state left by the one before it.
void line(Canvas& c, int x1, int y1, int x2, int y2, int width, TColor colour) {
  c.setPenColor(colour);
  c.setPenWidth(width);
  c.moveTo(x1, y1);
  c.lineTo(x2, y2);
}

// The outline is always a one-pixel ink line, whatever the fill.
void filledPolygon(Canvas& c, const std::vector<TPoint>& pts, TColor fill) {
  c.setPenColor(kInk);
  c.setPenWidth(1);
  c.setBrushStyle(platform::BrushStyle::Solid);
  c.setBrushColor(fill);
  c.polygon(pts);
}

// A framed sheet of paper with three lines of writing.
void sheet(Canvas& c, int left, int top, int right, int bottom) {
  c.setPenColor(kInk);
  c.setPenWidth(1);
  c.setBrushStyle(platform::BrushStyle::Solid);
  c.setBrushColor(platform::clWhite);
  c.rectangle(left, top, right, bottom);
  // Rules every 3 pixels from top + 3 while y stays below bottom - 2. Example: pasteIcon's
  // sheet(10, 9, 22, 23) rules y = 12, 15 and 18 and stops, because 21 is not below 21.
  for (int y = top + 3; y < bottom - 2; y += 3) line(c, left + 2, y, right - 3, y, 1, kInk);
}

QIcon fontIcon() {
  return drawnIcon([](Canvas& c) {
    // An A made of two 2-pixel strokes meeting at (12, 3), with a crossbar at y = 15.
    line(c, 4, 21, 12, 3, 2, kInk);
    line(c, 12, 3, 20, 21, 2, kInk);
    line(c, 7, 15, 17, 15, 2, kInk);
  });
}

QIcon eraserIcon() {
  return drawnIcon([](Canvas& c) {
    // The two quadrilaterals share the edge from (8, 9) to (15, 15), so they read as one eraser in
    // two parts above a ground line at y = 22.
    filledPolygon(c, {{8, 9}, {14, 3}, {21, 9}, {15, 15}}, rgb(70, 110, 220));
    filledPolygon(c, {{3, 14}, {8, 9}, {15, 15}, {10, 20}}, rgb(255, 170, 190));
    line(c, 3, 22, 21, 22, 1, kInk);
  });
}

QIcon copyIcon() {
  return drawnIcon([](Canvas& c) {
    sheet(c, 2, 2, 14, 17);
    // The second sheet is drawn last, so it covers the lower-right part of the first.
    sheet(c, 9, 7, 21, 22);
  });
}

QIcon pasteIcon() {
  return drawnIcon([](Canvas& c) {
    c.setPenColor(kInk);
    c.setBrushStyle(platform::BrushStyle::Solid);
    c.setBrushColor(rgb(170, 120, 60));
    // The board, then the clip across its top edge. The sheet is drawn last so it lies over both.
    c.rectangle(3, 4, 17, 22);
    c.setBrushColor(rgb(160, 160, 160));
    c.rectangle(7, 2, 13, 6);
    sheet(c, 10, 9, 22, 23);
  });
}

// A free point is a cross.
QIcon pointIcon() {
  return drawnIcon([](Canvas& c) {
    line(c, 6, 6, 18, 18, 2, kRed);
    line(c, 6, 18, 18, 6, 2, kRed);
  });
}

// A mark is a short stroke across its segment.
QIcon markIcon() {
  return drawnIcon([](Canvas& c) {
    line(c, 2, 17, 22, 7, 2, kRed);
    line(c, 9, 7, 15, 18, 2, kInk);
  });
}

QIcon swatchIcon(TColor colour) {
  return drawnIcon([colour](Canvas& c) {
    c.setPenColor(kInk);
    c.setPenWidth(1);
    c.setBrushStyle(platform::BrushStyle::Solid);
    c.setBrushColor(colour);
    // The swatch is inset 3 pixels on each side so the button frame stays visible.
    c.rectangle(3, 3, S - 3, S - 3);
  });
}

QIcon thicknessIcon(int width) {
  return drawnIcon([width](Canvas& c) {
    c.setBrushColor(kInk);
    // The bar of `width` pixels is centred on y = 12. Example: width 5 gives top = 12 - 2 = 10, so
    // the bar spans y 10 to 15. Width 1 gives 12 to 13.
    const int top = S / 2 - width / 2;
    c.fillRect({3, top, S - 3, top + width});
  });
}

// A horizontal segment from P1 on the left to P2 on the right, with the heads an arrows value
// gives a segment: 1 at P2, 2 at P1, 3 at both.
QIcon arrowIcon(int arrows) {
  return drawnIcon([arrows](Canvas& c) {
    const int y = S / 2, x1 = 2, x2 = S - 3;
    line(c, x1, y, x2, y, 2, kInk);
    // Bit 1 puts a head at the right end (x2 = 21) and bit 2 at the left (x1 = 2). Each head is
    // two strokes 7 pixels back and 5 to each side, so 0 gives a plain segment and 3 gives both
    // heads.
    if (arrows & 1) {
      line(c, x2 - 7, y - 5, x2, y, 2, kInk);
      line(c, x2 - 7, y + 5, x2, y, 2, kInk);
    }
    if (arrows & 2) {
      line(c, x1 + 7, y - 5, x1, y, 2, kInk);
      line(c, x1 + 7, y + 5, x1, y, 2, kInk);
    }
  });
}

}  // namespace

// A T with serifs, built from filled rectangles only, so no pen settings matter.
QIcon TextToolIcon() {
  return drawnIcon([](Canvas& c) {
    c.setBrushColor(kInk);
    c.fillRect({4, 3, 20, 6});
    c.fillRect({4, 3, 6, 9});
    c.fillRect({18, 3, 20, 9});
    c.fillRect({10, 6, 14, 20});
    c.fillRect({7, 19, 17, 21});
  });
}

TToolBar::TToolBar(QWidget* panel2, const Actions& actions) {
  auto* row = new QHBoxLayout(panel2);
  row->setContentsMargins(4, 2, 4, 2);
  row->setSpacing(1);
  // Each button is 30 × 30 (the 24-pixel icon plus 6), drawn flat until hovered. The connection
  // uses the button as context, so it ends with the button.
  auto button = [&](const char* name, const char* hint, const QIcon& icon,
                    std::function<void()> click) {
    auto* b = new QToolButton(panel2);
    b->setObjectName(name);
    b->setToolTip(QString::fromUtf8(hint));
    b->setIcon(icon);
    b->setIconSize(QSize(kIconSize, kIconSize));
    b->setFixedSize(kIconSize + 6, kIconSize + 6);
    b->setAutoRaise(true);
    b->setFocusPolicy(Qt::NoFocus);
    if (click) QObject::connect(b, &QToolButton::clicked, b, std::move(click));
    row->addWidget(b);
    return b;
  };
  auto gap = [&] { row->addSpacing(10); };
  // An empty handler gives an empty function, which makes button() skip the connection. The
  // handler is copied into the closure, so the Actions passed in need not outlive the tool bar.
  auto tagged = [](const std::function<void(int)>& handler, int tag) -> std::function<void()> {
    if (!handler) return {};
    return [handler, tag] { handler(tag); };
  };

  BoutEcrit = button("BoutEcrit", "Entrer du texte", TextToolIcon(), actions.ecrire);
  BoutPolice = button("BoutPolice", "Police de caractères", fontIcon(), actions.police);
  gap();
  BoutEffacer = button("BoutEffacer", "Supprimer un élément", eraserIcon(), actions.effacer);
  gap();
  BoutCopierCB = button("BoutCopierCB", "Copie dans le presse papier", copyIcon(), actions.copier);
  BoutCollerCB =
      button("BoutCollerCB", "Colle le contenu du presse papier", pasteIcon(), actions.coller);
  // Nothing to copy or paste until the window says so.
  BoutCopierCB->setEnabled(false);
  BoutCollerCB->setEnabled(false);
  gap();
  BoutPointG = button("BoutPointG", "Placer un point", pointIcon(), actions.pointG);
  BoutMarque = button("BoutMarque", "Placer une marque sur un segment", markIcon(), actions.marque);
  gap();
  // Three parallel arrays: index i gets tag i + 1 and colour kSwatches[i], so the entries must
  // stay in the same order.
  QToolButton** colours[] = {&BoutNoir, &BoutBleu,  &BoutRouge,
                             &BoutVert, &BoutJaune, &SpeedButton3};
  const char* colourNames[] = {"BoutNoir", "BoutBleu",  "BoutRouge",
                               "BoutVert", "BoutJaune", "SpeedButton3"};
  const char* colourHints[] = {"Colorie en noir", "Colorie en bleu",  "Colorie en rouge",
                               "Colorie en vert", "Colorie en jaune", "Colorie en magenta"};
  for (int i = 0; i < 6; ++i)
    *colours[i] = button(colourNames[i], colourHints[i], swatchIcon(kSwatches[i]),
                         tagged(actions.couleur, i + 1));
  gap();
  QToolButton** widths[] = {&BoutEpais1, &BoutEpais2, &BoutEpais3, &BoutEpais4, &BoutEpais5};
  for (int i = 0; i < 5; ++i) {
    // The byte arrays live for one iteration. That is long enough, because button() turns the
    // names into QStrings before returning.
    const QByteArray name = "BoutEpais" + QByteArray::number(i + 1);
    const QByteArray hint = "Epaisseur " + QByteArray::number(i + 1);
    *widths[i] = button(name.constData(), hint.constData(), thicknessIcon(i + 1),
                        tagged(actions.epaisseur, i + 1));
  }
  gap();
  // The tag is the arrows value itself: 0 segment, 1 head at P2, 2 head at P1, 3 both.
  // arrowIcon(tag) therefore draws what the button sets.
  QToolButton** ends[] = {&SpeedButton2, &BoutFlG, &BoutFlD, &BoutFDeux};
  const char* endNames[] = {"SpeedButton2", "BoutFlG", "BoutFlD", "BoutFDeux"};
  const char* endHints[] = {"Segment", "Flèche droite", "Flèche gauche", "Double flèche"};
  for (int tag = 0; tag < 4; ++tag)
    *ends[tag] = button(endNames[tag], endHints[tag], arrowIcon(tag), tagged(actions.fleche, tag));
  // The stretch keeps the buttons packed at the left when the window is wide.
  row->addStretch(1);
}
