// The document tool run as a separate program on files written by the sheet's writers.
#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/Streams.h"
#include "platform/Surface.h"
#include "sheet/layers/uSauve.h"
#include "tests/support/PdfBack.h"

namespace {

// Exit code of the tool, or -1 when the process did not exit normally (see `run`), so a crash
// never matches an expected 0, 1 or 2; `out` and `err` hold everything it wrote on stdout and
// stderr.
struct ToolRun {
  int code = -1;
  std::string out, err;
};

// The whole file as bytes. The test uses it to cut written documents and to compare files byte for
// byte.
std::vector<uint8_t> fileBytes(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

// Creates or replaces the file with exactly these bytes. The tests use it for cut or lengthened
// documents and for the "keep" placeholder.
void writeBytes(const std::string& path, const std::vector<uint8_t>& b) {
  std::ofstream f(path, std::ios::binary);
  f.write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
}

// Readable in a failure message, unlike QJsonArray.
std::string compact(const QJsonArray& a) {
  // Compact JSON text, so two arrays compare as strings and a mismatch prints both in full.
  return QJsonDocument(a).toJson(QJsonDocument::Compact).toStdString();
}

using pdfback::dark;
using pdfback::longestDarkRun;

// Each test gets its own temporary folder, and `path` names files inside it, so tests never see
// each other's files.
struct DocTool : ::testing::Test {
  QTemporaryDir dir;

  std::string path(const char* name) { return dir.filePath(name).toStdString(); }

  // Starts the tool and waits up to two minutes for it. A crash or kill is reported as code -1
  // rather than whatever `exitCode` happens to hold.
  ToolRun run(const QStringList& args) {
    QProcess p;
    p.start(ZERIDAZ_DOC, args);
    EXPECT_TRUE(p.waitForFinished(120000));
    ToolRun r;
    r.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = p.readAllStandardOutput().toStdString();
    r.err = p.readAllStandardError().toStdString();
    return r;
  }
  // Lets tests pass a brace list of std::string, converted here to the QStringList overload.
  ToolRun run(std::initializer_list<std::string> args) {
    QStringList l;
    for (const std::string& a : args) l << QString::fromStdString(a);
    return run(l);
  }

  // Points of the free curve on the first layer, away from what the render tests measure.
  static inline const std::vector<platform::TPoint> kCurve{
      {600, 600}, {640, 630}, {700, 615}, {720, 700}};

  // Two layers: a black 10 cm segment (378 pixels at 96 ppi), a blue curve and a label on the
  // first; the second hidden, protected, with a small background picture.
  void writeDocument(const std::string& file, uint8_t orientation = 0, bool layerFile = false,
                     const platform::Bitmap* picture = nullptr) {
    // Portrait at 96 ppi gives the 794 x 1123 page that the info and render tests expect.
    const TPageSize size = PageSizeFor(orientation, 96);
    platform::Surface panel(size.width, size.height, platform::clWhite);
    TPage* first = TPage::Create(nullptr, &panel);
    first->SetBounds(0, 0, size.width, size.height);
    first->ActivateOnly(0);
    // From x 100 to 478 on row 200: 378 pixels, which is 378 / 96 × 2.54 ≈ 10.0 cm. The render and
    // PDF tests look for this run.
    auto seg = std::make_unique<TSegment>(0, *first, 2, platform::TPoint{100, 200},
                                          platform::TPoint{478, 200});
    seg->color = platform::clBlack;
    // Id 12 is what the info test reads back; a resaved layer file changes ids, which is why the
    // resave test strips them.
    seg->id = 12;
    first->Segments.push_back(std::move(seg));
    // The info test expects this curve reported as "#0000FF", and the label's 0x00FF00 as
    // "#00FF00".
    auto curve = std::make_unique<TCourbeLibre>(kCurve[0], *first, 0xFF0000, 1);
    for (size_t i = 1; i < kCurve.size(); ++i) curve->AddPoint(kCurve[i]);
    first->Curves.push_back(std::move(curve));
    platform::Font font;
    font.color = 0x00FF00;
    first->Labels.push_back(
        std::make_unique<TLibelle>(platform::TPoint{300, 500}, *first, font, "Bonjour"));
    // `AddLayer` links a second layer after `first`, reached through `Next`. It is hidden,
    // protected and carries a 3 x 2 red background at (5, 6). The render test checks pixel (6, 7)
    // stays white, which shows hidden layers are not painted.
    first->AddLayer();
    TPage* second = first->Next;
    second->Name = "Fond";
    second->Visible = false;
    second->Protected = true;
    second->Background = std::make_unique<platform::Bitmap>(3, 2, platform::clRed);
    second->BackgroundLeft = 5;
    second->BackgroundTop = 6;

    platform::SaveFile out(file);
    // A layer file is written from `first` alone, with no orientation or picture. The info test
    // then finds a single layer in it.
    if (layerFile) {
      WriteLayerFile(out, *first);
    } else {
      TBlockDocument doc;
      doc.Orientation = orientation;
      doc.Options.Options.Orientation = orientation;
      // Giving a picture makes the block document an image-mode one.
      if (picture) doc.Picture = *picture;
      WriteBlockFile(out, *first, doc);
    }
    out.commit();
    // Releases the chain of layers built from `TPage::Create` and `AddLayer`.
    first->freeAll();
  }

  // The one line the tool writes on failure.
  static void expectOneErrorLine(const ToolRun& r) {
    // One refusal: exit 1, nothing on stdout, and stderr starting with "Erreur : ". `rfind(..., 0)
    // == 0` is a prefix test. The only newline must be the last character, so exactly one line is
    // written.
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.out.empty());
    ASSERT_FALSE(r.err.empty());
    EXPECT_EQ(r.err.rfind("Erreur : ", 0), 0u) << r.err;
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
  }
};

TEST_F(DocTool, InfoDescribesTheDocumentAsJson) {
  const std::string file = path("doc.blc");
  writeDocument(file);
  const ToolRun r = run({"info", file});
  ASSERT_EQ(r.code, 0) << r.err;
  QJsonParseError error;
  const QJsonObject o = QJsonDocument::fromJson(QByteArray::fromStdString(r.out), &error).object();
  ASSERT_EQ(error.error, QJsonParseError::NoError) << r.out;
  EXPECT_EQ(o["kind"].toString(), "block");
  // A freshly written block file reports version 2 for the block and for each of its two layers.
  EXPECT_EQ(o["versions"]["block"].toInt(), 2);
  EXPECT_EQ(o["versions"]["layers"].toArray(), (QJsonArray{2, 2}));
  EXPECT_EQ(o["orientation"].toString(), "portrait");
  EXPECT_EQ(o["page"].toArray(), (QJsonArray{794, 1123}));
  EXPECT_EQ(o["options"]["grid"]["shown"].toBool(), false);
  EXPECT_EQ(o["imageMode"].toBool(), false);

  const QJsonArray layers = o["layers"].toArray();
  ASSERT_EQ(layers.size(), 2);
  const QJsonObject one = layers[0].toObject();
  EXPECT_EQ(one["name"].toString(), "calque 1");
  EXPECT_TRUE(one["visible"].toBool());
  const QJsonObject seg = one["segments"][0].toObject();
  EXPECT_EQ(seg["id"].toInt(), 12);
  EXPECT_EQ(seg["color"].toString(), "#000000");
  EXPECT_EQ(seg["width"].toInt(), 2);
  EXPECT_EQ(seg["p1"].toArray(), (QJsonArray{100, 200}));
  EXPECT_EQ(seg["p2"].toArray(), (QJsonArray{478, 200}));
  const QJsonObject label = one["labels"][0].toObject();
  EXPECT_EQ(label["text"].toString(), "Bonjour");
  EXPECT_EQ(label["color"].toString(), "#00FF00");
  EXPECT_EQ(label["position"].toArray(), (QJsonArray{300, 500}));
  // The first layer has no background, so the tool writes null rather than an object.
  EXPECT_TRUE(one["background"].isNull());

  const QJsonObject two = layers[1].toObject();
  EXPECT_EQ(two["name"].toString(), "Fond");
  EXPECT_FALSE(two["visible"].toBool());
  EXPECT_TRUE(two["protected"].toBool());
  EXPECT_EQ(two["background"].toObject(),
            (QJsonObject{{"width", 3}, {"height", 2}, {"left", 5}, {"top", 6}}));

  // A layer file holds only the first layer. Reading it back yields one layer with its one
  // segment, and kind "layer".
  const std::string layerFile = path("calque.clq");
  writeDocument(layerFile, 0, true);
  const ToolRun l = run({"info", layerFile});
  ASSERT_EQ(l.code, 0) << l.err;
  const QJsonObject lo = QJsonDocument::fromJson(QByteArray::fromStdString(l.out)).object();
  EXPECT_EQ(lo["kind"].toString(), "layer");
  EXPECT_EQ(lo["versions"]["layer"].toInt(), 2);
  EXPECT_EQ(lo["layers"].toArray().size(), 1);
  EXPECT_EQ(lo["layers"][0]["segments"].toArray().size(), 1);
}

TEST_F(DocTool, CheckAcceptsAWholeFileAndRefusesACutOne) {
  const std::string file = path("doc.blc");
  writeDocument(file);
  const ToolRun good = run({"check", file});
  EXPECT_EQ(good.code, 0);
  EXPECT_TRUE(good.err.empty()) << good.err;

  const std::vector<uint8_t> bytes = fileBytes(file);
  // Lengths 0, 1, half and all but the last byte. Each round overwrites the same cut.blc, and
  // every length must be refused with one error line.
  for (size_t n : {size_t(0), size_t(1), bytes.size() / 2, bytes.size() - 1}) {
    SCOPED_TRACE(n);
    const std::string cut = path("cut.blc");
    writeBytes(cut, std::vector<uint8_t>(bytes.begin(), bytes.begin() + long(n)));
    expectOneErrorLine(run({"check", cut}));
  }
  // A missing file gets the same single-line refusal as a damaged one.
  expectOneErrorLine(run({"check", path("absent.blc")}));
}

// Whatever part of a refused file was read, the commands answer with its error alone: no
// description on stdout, and no output file, neither a new one nor over an existing one.
TEST_F(DocTool, ARefusedFileYieldsOnlyItsError) {
  writeDocument(path("doc.blc"));
  writeDocument(path("doc.clq"), 0, true);
  const std::vector<uint8_t> block = fileBytes(path("doc.blc"));
  const std::vector<uint8_t> layer = fileBytes(path("doc.clq"));
  // Three extra bytes after a whole document. The tool refuses bytes left over after the document,
  // so this must fail like a short file.
  std::vector<uint8_t> longer = block;
  longer.insert(longer.end(), {1, 2, 3});
  struct Input {
    const char* name;
    std::vector<uint8_t> bytes;
  };
  const std::vector<Input> inputs{
      {"empty.blc", {}},
      {"short.blc", {block.begin(), block.begin() + 2}},
      {"half.blc", {block.begin(), block.begin() + long(block.size() / 2)}},
      {"cut.blc", {block.begin(), block.end() - 3}},
      {"longer.blc", longer},
      {"cut.clq", {layer.begin(), layer.end() - 3}},
  };
  // Placeholder content: after a refused command the output file must still hold exactly these
  // four bytes.
  const std::vector<uint8_t> existing{'k', 'e', 'e', 'p'};
  for (const Input& in : inputs) {
    SCOPED_TRACE(in.name);
    const std::string file = path(in.name);
    writeBytes(file, in.bytes);
    expectOneErrorLine(run({"info", file}));
    for (const char* out : {"out.png", "out.pdf", "out.blc"}) {
      SCOPED_TRACE(out);
      const std::string target = path(out);
      // A .blc target exercises `resave`; .png and .pdf exercise `render`.
      const std::string command = std::string(out).ends_with(".blc") ? "resave" : "render";
      // Removed first, so the existence check below proves the tool created nothing.
      QFile::remove(QString::fromStdString(target));
      expectOneErrorLine(run({command, file, target}));
      EXPECT_FALSE(QFile::exists(QString::fromStdString(target)));
      // Second pass: the target now exists, and a refused run must leave it unchanged.
      writeBytes(target, existing);
      expectOneErrorLine(run({command, file, target}));
      EXPECT_EQ(fileBytes(target), existing);
    }
  }
  expectOneErrorLine(run({"info", path("absent.blc")}));
}

// A command line the tool does not know is answered with the usage, whether or not the file
// named exists, and nothing is read or written.
TEST_F(DocTool, AWrongCommandLineGetsTheUsage) {
  const std::string file = path("doc.blc");
  writeDocument(file);
  const std::string absent = path("absent.blc");
  const std::string png = path("out.png");
  // Each line is wrong for the tool's parser. There are unknown or miscased commands, wrong
  // argument counts, and an output that is neither .png nor .pdf. There are bad `--scale` values:
  // missing, non-numeric, empty, 0, or above the limit of 16. `--scale` is also not allowed with a
  // PDF. The lines naming an absent file show the command line is checked before any file is read,
  // or they would exit 1.
  const std::vector<std::vector<std::string>> lines{
      {},
      {"info"},
      {"open", file},
      {"open", absent},
      {"Info", absent},
      {"info", file, "extra"},
      {"check", file, png},
      {"resave", file},
      {"resave", absent, png, "extra"},
      {"render", file},
      {"render", absent, path("out.bmp")},
      {"render", file, png, "--scale"},
      {"render", file, png, "--zoom", "2"},
      {"render", file, png, "--scale", "x"},
      {"render", file, png, "--scale", ""},
      {"render", file, png, "--scale", "0"},
      {"render", file, png, "--scale", "17"},
      {"render", file, path("out.pdf"), "--scale", "2"},
  };
  for (const auto& line : lines) {
    QStringList args;
    for (const std::string& a : line) args << QString::fromStdString(a);
    SCOPED_TRACE(args.join(' ').toStdString());
    const ToolRun r = run(args);
    // Exit 2, nothing on stdout, and a single stderr line starting with the usage text.
    EXPECT_EQ(r.code, 2);
    EXPECT_TRUE(r.out.empty()) << r.out;
    EXPECT_EQ(r.err.rfind("usage : zeridaz-doc ", 0), 0u) << r.err;
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
  }
  // No line, not even the well-formed render targets, may leave an output file behind.
  EXPECT_FALSE(QFile::exists(QString::fromStdString(png)));
  EXPECT_FALSE(QFile::exists(dir.filePath("out.pdf")));
}

// A curve's points count from 1: every one of them, in order, and nothing before the first.
TEST_F(DocTool, InfoListsExactlyTheCurvesPoints) {
  // The tool lists points 1 to `PointCount`. The expected array is built straight from `kCurve`,
  // so a missing point, an extra leading one or a wrong order all show up.
  QJsonArray expected;
  for (const platform::TPoint& p : kCurve) expected.append(QJsonArray{p.x, p.y});
  for (const char* name : {"doc.blc", "doc.clq"}) {
    SCOPED_TRACE(name);
    const std::string file = path(name);
    // The same curve must come back from both a block file and a layer file.
    writeDocument(file, 0, std::string(name).ends_with(".clq"));
    const ToolRun r = run({"info", file});
    ASSERT_EQ(r.code, 0) << r.err;
    const QJsonObject o = QJsonDocument::fromJson(QByteArray::fromStdString(r.out)).object();
    const QJsonArray curves = o["layers"][0]["curves"].toArray();
    ASSERT_EQ(curves.size(), 1) << r.out;
    const QJsonObject curve = curves[0].toObject();
    EXPECT_EQ(curve["color"].toString(), "#0000FF");
    EXPECT_EQ(curve["width"].toInt(), 1);
    EXPECT_EQ(compact(curve["points"].toArray()), compact(expected));
  }
}

// A document saved in image mode prints as its picture, stretched over the page.
TEST_F(DocTool, ImageModeDocumentRendersItsPicture) {
  // The picture has the portrait page's size, so stretching maps it pixel for pixel. A 50 x 100
  // red block at the top left makes (10, 10) red and (60, 10) white.
  platform::Bitmap picture(794, 1123, platform::clWhite);
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 50; ++x) picture.setPixel(x, y, platform::clRed);
  const std::string file = path("image.blc");
  writeDocument(file, 0, false, &picture);
  const ToolRun info = run({"info", file});
  ASSERT_EQ(info.code, 0) << info.err;
  const QJsonObject o = QJsonDocument::fromJson(QByteArray::fromStdString(info.out)).object();
  EXPECT_TRUE(o["imageMode"].toBool());
  EXPECT_EQ(o["picture"].toArray(), (QJsonArray{794, 1123}));

  const std::string png = path("image.png");
  ASSERT_EQ(run({"render", file, png}).code, 0);
  QImage img(QString::fromStdString(png));
  EXPECT_EQ(img.pixel(10, 10), qRgb(255, 0, 0));
  EXPECT_EQ(img.pixel(60, 10), qRgb(255, 255, 255));
  // The layers are not painted over the picture.
  EXPECT_EQ(img.pixel(300, 200), qRgb(255, 255, 255));

  const std::string again = path("again.blc");
  ASSERT_EQ(run({"resave", file, again}).code, 0);
  // Resaving an image-mode document must give back the same bytes, picture included.
  EXPECT_EQ(fileBytes(again), fileBytes(file));
}

// A layer file is imported the way the sheet opens one, its segments taking fresh ids: apart
// from those the resave is the same, and resaving it again changes nothing.
TEST_F(DocTool, ResaveOfACurrentFileIsByteIdentical) {
  // Orientation 1 (landscape): the block file must survive a resave byte for byte.
  writeDocument(path("in.blc"), 1);
  const ToolRun block = run({"resave", path("in.blc"), path("out.blc")});
  ASSERT_EQ(block.code, 0) << block.err;
  EXPECT_EQ(fileBytes(path("out.blc")), fileBytes(path("in.blc")));

  writeDocument(path("in.clq"), 1, true);
  // The first resave of the layer file gives its segments fresh ids. The second, from out.clq,
  // must then change nothing.
  for (auto [from, to] : {std::pair{"in.clq", "out.clq"}, std::pair{"out.clq", "again.clq"}}) {
    const ToolRun r = run({"resave", path(from), path(to)});
    ASSERT_EQ(r.code, 0) << r.err;
  }
  EXPECT_EQ(fileBytes(path("again.clq")), fileBytes(path("out.clq")));
  // The tool's JSON description with every segment's "id" removed, as compact text, so the two
  // layer files compare on everything else.
  const auto withoutIds = [&](const char* name) {
    QJsonObject o =
        QJsonDocument::fromJson(QByteArray::fromStdString(run({"info", path(name)}).out)).object();
    QJsonArray layers;
    for (const QJsonValue& layer : o["layers"].toArray()) {
      QJsonObject l = layer.toObject();
      QJsonArray segments;
      for (const QJsonValue& segment : l["segments"].toArray()) {
        QJsonObject seg = segment.toObject();
        seg.remove("id");
        segments.append(seg);
      }
      l["segments"] = segments;
      layers.append(l);
    }
    o["layers"] = layers;
    return QJsonDocument(o).toJson(QJsonDocument::Compact).toStdString();
  };
  EXPECT_EQ(withoutIds("out.clq"), withoutIds("in.clq"));
  // Guards against a vacuous match. If `info` failed, both sides would parse to an empty object
  // and compare equal as "{}".
  EXPECT_NE(withoutIds("in.clq"), "{}");

  // A cut file is not written back.
  const std::vector<uint8_t> bytes = fileBytes(path("in.blc"));
  // Three bytes short: `resave` must refuse it and write no output file at all.
  writeBytes(path("cut.blc"), std::vector<uint8_t>(bytes.begin(), bytes.end() - 3));
  expectOneErrorLine(run({"resave", path("cut.blc"), path("never.blc")}));
  EXPECT_FALSE(QFile::exists(QString::fromStdString(path("never.blc"))));
}

TEST_F(DocTool, RenderPngPaintsThePageAtScale) {
  const std::string file = path("doc.blc");
  writeDocument(file);
  struct Case {
    const char* scale;
    double s;
  };
  // The null `scale` case runs without `--scale` and checks the default of 1 page pixel per pixel.
  // The "2" case doubles every coordinate.
  for (const Case& c : {Case{nullptr, 1}, Case{"2", 2}}) {
    SCOPED_TRACE(c.s);
    const std::string png = path("page.png");
    const ToolRun r =
        c.scale ? run({"render", file, png, "--scale", c.scale}) : run({"render", file, png});
    ASSERT_EQ(r.code, 0) << r.err;
    QImage img(QString::fromStdString(png));
    ASSERT_FALSE(img.isNull());
    // 794 x 1123 page pixels times the scale: 1588 x 2246 at scale 2.
    EXPECT_EQ(img.size(), QSize(int(794 * c.s), int(1123 * c.s)));
    auto at = [&](int x, int y) { return img.pixel(int(x * c.s), int(y * c.s)); };
    // The segment is drawn 2 pixels wide on row 200, so (300, 200) is inked and 10 rows below is
    // not. Points 10 pixels before x 100 and 12 past x 478 stay clear.
    EXPECT_TRUE(dark(at(300, 200)));
    EXPECT_FALSE(dark(at(300, 210)));
    EXPECT_FALSE(dark(at(90, 200)));
    EXPECT_FALSE(dark(at(490, 200)));
    // At scale 2 the run on row 400 should start near 200 and last about 756 pixels. The
    // tolerances allow for anti-aliasing and line caps.
    const auto [start, length] = longestDarkRun(img, int(200 * c.s));
    EXPECT_NEAR(start, 100 * c.s, 2 * c.s);
    EXPECT_NEAR(length, 378 * c.s, 3 * c.s);
    // The hidden layer's background is not painted.
    EXPECT_EQ(img.pixel(6, 7), qRgb(255, 255, 255));
  }
  // "x" is not a number, so the parser rejects the command line (exit 2, not 0).
  const ToolRun bad = run({"render", file, path("page.png"), "--scale", "x"});
  EXPECT_NE(bad.code, 0);
}

// The PDF is what the print command sends to paper: the page drawn as vectors on A4 in the
// document's orientation, a page millimetre printing as a millimetre.
TEST_F(DocTool, RenderPdfIsTrueSize) {
  struct Case {
    uint8_t orientation;
    // A4 is 210 × 297 mm; at 72 points per inch that is about 595 × 842.
    double width, height;  // points: A4 in whole points, as Qt writes the page's size
  };
  // Landscape swaps the MediaBox's width and height.
  for (const Case& c : {Case{0, 595, 842}, Case{1, 842, 595}}) {
    SCOPED_TRACE(int(c.orientation));
    const std::string file = path("doc.blc");
    const std::string pdf = path("page.pdf");
    writeDocument(file, c.orientation);
    const ToolRun r = run({"render", file, pdf});
    ASSERT_EQ(r.code, 0) << r.err;
    const std::vector<uint8_t> bytes = fileBytes(pdf);
    // The raw PDF is read as Latin-1 so the regex can search it as text. This relies on the
    // MediaBox and font entries appearing uncompressed.
    const QString text =
        QString::fromLatin1(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
    const auto box = QRegularExpression(R"(/MediaBox \[0 0 ([0-9.]+) ([0-9.]+)\])").match(text);
    ASSERT_TRUE(box.hasMatch());
    EXPECT_NEAR(box.captured(1).toDouble(), c.width, 0.5);
    EXPECT_NEAR(box.captured(2).toDouble(), c.height, 0.5);
    // Vectors and text: no picture (the hidden layer's background is not printed), the
    // label's glyphs embedded.
    EXPECT_TRUE(text.contains("/FontFile2"));

    // Without the poppler tools, only the structural checks above run for this orientation.
    if (!pdfback::available()) continue;
    EXPECT_EQ(pdfback::imageCount(QString::fromStdString(pdf)), 0);
    // Printed back at 254 dpi, one pixel is a tenth of a millimetre.
    const QImage back = pdfback::render(QString::fromStdString(pdf), 254, dir.filePath("back"));
    ASSERT_FALSE(back.isNull());
    // 595 / 72 × 254 ≈ 2099 pixels wide in portrait.
    EXPECT_NEAR(back.width(), c.width / 72 * 254, 1);
    EXPECT_NEAR(back.height(), c.height / 72 * 254, 1);
    // The segment lies 200 page pixels down: 52.9 mm.
    const auto best = pdfback::longestDarkRun(back, 520, 540);
    // 378 page pixels are 100 mm, about 1000 rendered pixels. The start at x 100 is 26.46 mm,
    // about 265 pixels.
    EXPECT_NEAR(best.second / 10.0, 100.0, 0.5);           // 10 cm long
    EXPECT_NEAR(best.first / 10.0, 100 * 25.4 / 96, 0.5);  // from 26.5 mm
  }
}

TEST_F(DocTool, RenderPdfOfAnImageModeDocumentPrintsItsPicture) {
  // This test needs the poppler tools throughout, so it is skipped outright rather than partly
  // run.
  if (!pdfback::available()) GTEST_SKIP() << "poppler-utils is not installed";
  platform::Bitmap picture(794, 1123, platform::clWhite);
  // A 3-row black bar in the picture, at the same place and length as the vector segment, so the
  // same measurements apply.
  for (int y = 199; y <= 201; ++y)
    for (int x = 100; x < 478; ++x) picture.setPixel(x, y, platform::clBlack);
  const std::string file = path("image.blc");
  writeDocument(file, 0, false, &picture);
  const std::string pdf = path("image.pdf");
  const ToolRun r = run({"render", file, pdf});
  ASSERT_EQ(r.code, 0) << r.err;
  // Exactly one image: the document's picture. The hidden layer's background adds none.
  EXPECT_EQ(pdfback::imageCount(QString::fromStdString(pdf)), 1);
  const QImage back = pdfback::render(QString::fromStdString(pdf), 254, dir.filePath("image"));
  ASSERT_FALSE(back.isNull());
  const auto bar = pdfback::longestDarkRun(back, 520, 540);
  EXPECT_NEAR(bar.second / 10.0, 100.0, 0.5);
  EXPECT_NEAR(bar.first / 10.0, 100 * 25.4 / 96, 0.5);
}

}  // namespace
