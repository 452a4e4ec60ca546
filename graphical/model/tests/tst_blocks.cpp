// Function and comment blocks: their text lines, copies, data, own bitmaps and drawing.
#include <QtTest>

#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include "engine/include/quendal32.h"
#include "framework/utils.h"
#include "graphical/model/blockcatalogue.h"
#include "graphical/model/graphblock.h"
#include "graphical/model/projecttext.h"
#include "platform/qt/dialogs.h"

namespace {

// Block type numbers as they appear in "TYPE=" lines: blocks made with CreateTyped(…, ConstValue)
// save as TYPE=700, and with Lcd as TYPE=107.
constexpr int ConstValue = 700;
constexpr int ConstText = 702;
constexpr int Lcd = 107;
constexpr int Adder = 200;

// Packs the cell number into the upper 16 bits and the local block number into the lower 16, the
// layout of every "ID=" value in these texts; for example Id(1, 3) = 65536 + 3 = 65539, which
// messages report as "Block 3 in Zelle 1".
int32_t Id(int cell, int local) {
    return (cell << 16) | local;
}

// The lines as a file holds them and as a reader splits them again.
TLines ThroughFile(const TLines& lines) {
    // If a saved line itself held a line break, splitting would turn it into two lines, and the
    // round-trip comparisons below would then fail.
    return SplitLines(JoinLines(lines));
}

// SaveToLines appends to the list it is given. Starting from an empty list, the result holds only
// this block's lines, beginning with the class alias and the "ID=" line.
TLines SaveBlock(const TBlock& block) {
    TLines lines;
    block.SaveToLines(lines);
    return lines;
}

// Reads a block's lines behind its alias and "ID=" line into a fresh block of the class.
template <class Block> std::unique_ptr<Block> LoadBlock(const TLines& lines, bool* ok = nullptr) {
    int id = 0;
    ParseInt(lines.at(1).substr(3), id);
    // The block is made before reading, so its constructor defaults (for example a 60 by 20
    // rectangle at 0,0) hold for every field the text does not set.
    auto block = std::make_unique<Block>(id, nullptr);
    // Reading starts after the alias and the ID line and may run to the end of the list.
    size_t index = 2;
    const bool read = block->LoadFromLines(lines, index, lines.size());
    // The block is returned even when reading failed, so tests can check what a partial read left
    // behind.
    if (ok)
        *ok = read;
    return block;
}

} // namespace

// One engine handle serves every test. It is created once in initTestCase and destroyed in
// cleanupTestCase, while init resets only the shared display settings.
class TestBlocks : public QObject {
    Q_OBJECT

    EngineHandle engine_ = nullptr;

private slots:
    // The catalogue is loaded before any block exists, because the tests compare sizes and
    // pictures against the catalogue's pictures (GetBlockBitmap).
    void initTestCase() {
        QVERIFY(LoadBlockCatalogue());
        engine_ = MoltraneCreate();
        QVERIFY(engine_ != nullptr);
        QCOMPARE(MoltraneAddPage(engine_, 1, 0), 1);
    }
    // Teardown runs in the reverse order of setup.
    void cleanupTestCase() {
        MoltraneDestroy(engine_);
        FreeBlockCatalogue();
    }
    // Tests change grid alignment, colours and index visibility through CellDisplay(). Assigning a
    // fresh TCellDisplay before each test keeps those changes from reaching the next one.
    void init() { CellDisplay() = TCellDisplay(); }

    void functionBlockTextRoundTrips() {
        const TLines text = {"GraphBlock",
                             "ID=65539",
                             "105,45,165,85",
                             "IN00=65537,1:65,25,85,25,85,65,105,65",
                             "IN03=65538,65537:65,105,105,75",
                             "TYPE=200",
                             "#DLLDATA_START",
                             "erste",
                             "",
                             "dritte",
                             "#DLLDATA_END"};
        bool ok = false;
        auto block = LoadBlock<TGraphBlock>(text, &ok);
        QVERIFY(ok);
        QCOMPARE(block->ID, 65539);
        QCOMPARE(block->TypeId, Adder);
        // Inputs are stored by the slot number after "IN", so slots 0 and 3 count as two inputs,
        // and the gap at slot 1 stays empty.
        QCOMPARE(block->InputCount, 2);
        QVERIFY(block->GetInput(1) == nullptr);
        QCOMPARE(int(block->GetInput(3)->InputLetter), 0);
        // The three section lines are joined with CR LF. The empty middle line gives two CR LF in
        // a row, and no CR LF follows the last line.
        QCOMPARE(block->ParamText, std::string("erste\r\n\r\ndritte"));
        // The catalogue's picture sets the size.
        QVERIFY(block->Bitmap() != nullptr);
        // The rectangle was read as 60 wide (105 to 165), but its width is replaced by the
        // catalogue picture's width.
        QCOMPARE(block->Rect.Width(), block->Bitmap()->width());
        // Only the rectangle line is expected to change. Every other line, including the order of
        // the IN lines before TYPE and the parameter section, must be written back exactly as
        // read.
        TLines expected = text;
        expected[2] = "105,45," + std::to_string(105 + block->Bitmap()->width()) + "," +
                      std::to_string(45 + block->Bitmap()->height());
        QCOMPARE(SaveBlock(*block), expected);
        // The lettered wire leaves room for its letter.
        QCOMPARE(block->GetWiresRect(), (TRect{45, 21, 125, 125}));
    }

    // For each text, the saved lines must contain no line that would end the section early and no
    // bare LF. The text must then load back unchanged and save to identical lines.
    void parameterTextsKeepTheirShape() {
        auto block = TGraphBlock::CreateTyped(Id(1, 1), nullptr, Lcd);
        // "\x1B" and "escape" are separate literals because a hex escape takes every hex digit
        // that follows it. Written as one literal, the 'e' would become part of the escape.
        const std::string texts[] = {"AB\nCD",
                                     "zwei\r\nZeilen",
                                     "\r\n",
                                     "x\r\n",
                                     "#DLLDATA_END",
                                     "#CELL_END",
                                     "#BLOCK_END",
                                     "\x1B"
                                     "escape",
                                     "a\r\n#DLLDATA_END\r\nb",
                                     "\xFC\xE4\xF6"};
        for (const std::string& param : texts) {
            block->ParamText = param;
            // HasParam, not the text, decides whether a parameter section is written, so it is set
            // with every text.
            block->HasParam = true;
            const TLines saved = SaveBlock(*block);
            // The loop stops before the last saved line, which is the section's own end marker.
            for (size_t i = 7; i + 1 < saved.size(); ++i) {
                QVERIFY(saved[i] != "#DLLDATA_END");
                QVERIFY(saved[i].find('\n') == std::string::npos);
            }
            auto loaded = LoadBlock<TGraphBlock>(ThroughFile(saved));
            QCOMPARE(loaded->ParamText, param);
            // Saving the reloaded block must reproduce the same lines, so the encoding of a text
            // is stable across repeated loads and saves.
            QCOMPARE(SaveBlock(*loaded), saved);
        }

        // An empty text is a parameter all the same (an empty text constant).
        block->ParamText.clear();
        block->HasParam = true;
        TLines saved = SaveBlock(*block);
        // An empty text writes the start and end markers with nothing between them. A text of
        // exactly CR LF is written as one empty line, so the two stay distinguishable.
        QCOMPARE(TLines(saved.end() - 2, saved.end()), (TLines{"#DLLDATA_START", "#DLLDATA_END"}));
        auto loaded = LoadBlock<TGraphBlock>(ThroughFile(saved));
        QVERIFY(loaded->HasParam);
        QCOMPARE(loaded->ParamText, std::string());
        // A kind without parameter writes no section.
        block->HasParam = false;
        saved = SaveBlock(*block);
        // With HasParam false, nothing follows the type line; 107 is Lcd.
        QCOMPARE(saved.back(), std::string("TYPE=107"));
        QVERIFY(!LoadBlock<TGraphBlock>(saved)->HasParam);
    }

    void olderParameterSectionsReadAsBefore() {
        // One empty line: CR LF stays; longer texts lose their last CR LF.
        auto block = LoadBlock<TGraphBlock>(
            {"GraphBlock", "ID=1", "0,0,60,20", "TYPE=700", "#DLLDATA_START", "", "#DLLDATA_END"});
        // A section of one empty line reads as the two characters CR LF.
        QCOMPARE(block->ParamText, std::string("\r\n"));
        block = LoadBlock<TGraphBlock>({"GraphBlock", "ID=1", "0,0,60,20", "TYPE=700",
                                        "#DLLDATA_START", "#define", "12", "#DLLDATA_END"});
        // The lines between the markers are joined with CR LF, and a line starting with '#' that
        // is not the end marker is part of the text.
        QCOMPARE(block->ParamText, std::string("#define\r\n12"));
        // Without an end marker the section fails instead of reading on, and says so.
        platform::DialogRecorder recorder;
        bool ok = true;
        LoadBlock<TGraphBlock>(
            {"GraphBlock", "ID=1", "0,0,60,20", "TYPE=700", "#DLLDATA_START", "5"}, &ok);
        QVERIFY(!ok);
        // Exactly one box reports the missing end marker.
        QCOMPARE(recorder.Boxes().size(), size_t(1));
    }

    void parameterOfOneEmptyLineSavesAsOne() {
        const TLines text = {"GraphBlock",     "ID=1", "0,0,60,20",   "TYPE=700",
                             "#DLLDATA_START", "",     "#DLLDATA_END"};
        const TLines saved = SaveBlock(*LoadBlock<TGraphBlock>(text));
        // The lines are compared from the type line on, because the rectangle line may take the
        // catalogue picture's size.
        QCOMPARE(TLines(saved.begin() + 3, saved.end()), TLines(text.begin() + 3, text.end()));
    }

    // The rectangle is read 6 wide at the right edge of the range. The size update widens it, so
    // the block must shift left to keep Right within MaxCellCoordinate.
    void blockAtTheRangeEndStaysInside() {
        // Its size update would reach beyond the range: it moves back in once, then stays.
        for (const TLines& text :
             {TLines{"GraphBlock", "ID=65537", "1048570,20,1048576,60", "TYPE=700"},
              TLines{"TextBlock", "ID=65538", "1048570,20,1048576,60", "Kommentar",
                     "Font=MS Sans Serif,8,0,0,0,0,0"}}) {
            // Both classes derive from TBlock, so one owner pointer holds whichever class the
            // alias names.
            std::unique_ptr<TBlock> block;
            if (text[0] == "GraphBlock")
                block = LoadBlock<TGraphBlock>(text);
            else
                block = LoadBlock<TTextBlock>(text);
            QCOMPARE(block->Rect.Right, MaxCellCoordinate);
            // A width above 6 shows that the widened size was kept, instead of being clipped back
            // to the 6-wide rectangle that was read.
            QVERIFY(block->Rect.Width() > 6);
            // Loading the saved text again must not move the block a second time, so the second
            // save matches the first.
            const TLines saved = SaveBlock(*block);
            if (text[0] == "GraphBlock")
                QCOMPARE(SaveBlock(*LoadBlock<TGraphBlock>(saved)), saved);
            else
                QCOMPARE(SaveBlock(*LoadBlock<TTextBlock>(saved)), saved);
        }
    }

    void badFontFieldTakesItsDefaultAndIsTold() {
        platform::DialogRecorder recorder;
        auto comment = LoadBlock<TTextBlock>(
            {"TextBlock", "ID=65539", "20,20,80,33", "Hallo", "Font=DejaVu Serif,14,255,1,1,0,x"});
        // Only the unreadable last field takes its default, 0. The name, size, colour and style
        // fields that did read are kept.
        QCOMPARE(comment->FontAsText(), std::string("Font=DejaVu Serif,14,255,1,1,0,0"));
        // A size no font has is bad as well; the rectangle stays a text's.
        comment = LoadBlock<TTextBlock>({"TextBlock", "ID=65539", "20,20,80,33", "Hallo",
                                         "Font=DejaVu Serif,2147483647,255,0,0,0,0"});
        // An impossible size falls back to 8, and the other fields stay as read.
        QCOMPARE(comment->FontAsText(), std::string("Font=DejaVu Serif,8,255,0,0,0,0"));
        // The rectangle is sized from the fallback font, not from the huge size that was read, so
        // it stays small.
        QVERIFY(comment->Rect.Width() > 0 && comment->Rect.Width() < 200);
        QVERIFY(comment->Rect.Height() > 0 && comment->Rect.Height() < 50);
        const QString told = QString::fromUtf8("Block 3 in Zelle 1: ungültige Werte der "
                                               "Schriftangabe durch die Voreinstellung ersetzt!");
        // One box is raised per load. ID 65539 is Id(1, 3), which is why the message names block 3
        // in cell 1.
        QCOMPARE(recorder.Boxes().size(), size_t(2));
        QCOMPARE(recorder.Boxes()[1].text, told);
    }

    void badBlockLinesFail() {
        bool ok = true;
        auto block = LoadBlock<TGraphBlock>({"GraphBlock", "ID=1", "0,0,x,20", "TYPE=700"}, &ok);
        QVERIFY(!ok);
        // The fields before the unreadable one are taken, so Left keeps the 0 that was read.
        QCOMPARE(block->Rect.Left, 0);
        // An unknown key in place of "TYPE=" fails the whole block.
        LoadBlock<TGraphBlock>({"GraphBlock", "ID=1", "0,0,60,20", "TYPX=700"}, &ok);
        QVERIFY(!ok);
        // A broken wire is the wire's fault: it is dropped with a message naming block and
        // input; the block and the wires behind it are read. A wire of too many points is cut
        // to 21, its end kept.
        platform::DialogRecorder recorder;
        // The wire has 30 points: (0,5), (10,5), and so on up to (290,5).
        std::string overlong = "IN02=4,1:";
        for (int i = 0; i < 30; ++i)
            overlong += std::to_string(i * 10) + ",5,";
        // Removes the comma left after the last y value.
        overlong.pop_back();
        // IN00 has an unreadable coordinate and is dropped. IN01 and the overlong IN02 are still
        // read, and so is the TYPE line after them.
        block = LoadBlock<TGraphBlock>({"GraphBlock", "ID=65537", "0,0,60,20", "IN00=2,1:0,x",
                                        "IN01=3,1:1,1,9,9", overlong, "TYPE=200"},
                                       &ok);
        QVERIFY(ok);
        QCOMPARE(block->TypeId, 200);
        QCOMPARE(block->InputCount, 2);
        QVERIFY(!block->GetInput(0));
        QCOMPARE(block->GetInput(1)->SourceId, 3);
        // Of the 30 points, the first 20 (x up to 190) are kept and the last one (x 290) becomes
        // point 20. Points with x from 200 to 280 are lost.
        QCOMPARE(block->GetInput(2)->PointCount, 21);
        QCOMPARE(block->GetInput(2)->GetPoint(19), QPoint(190, 5));
        QCOMPARE(block->GetInput(2)->GetPoint(20), QPoint(290, 5));
        // Messages come in input order: first the dropped input 00, then the cut on 02.
        QCOMPARE(recorder.Boxes().size(), size_t(2));
        QCOMPARE(recorder.Boxes()[0].text,
                 QString::fromUtf8("Block 1 in Zelle 1: ungültige Verbindung an Eingang 00 "
                                   "entfernt!"));
        QCOMPARE(recorder.Boxes()[1].text,
                 QString::fromUtf8("Block 1 in Zelle 1: Verbindung an Eingang 02 auf 21 Punkte "
                                   "gekürzt!"));
        // Clearing the recorder makes the next count start from zero.
        recorder.Clear();
        // Inputs beyond 15 are dropped with a message.
        block = LoadBlock<TGraphBlock>(
            {"GraphBlock", "ID=1", "0,0,60,20", "IN16=2,1:0,0,9,9", "TYPE=700"}, &ok);
        // Input slots run from 00 to 15. IN16 is reported and skipped, and the block still reads.
        QVERIFY(ok);
        QCOMPARE(block->InputCount, 0);
        QCOMPARE(recorder.Boxes().size(), size_t(1));
        QVERIFY(recorder.Boxes()[0].text.contains(QStringLiteral("Eingang 16")));
    }

    void ownBitmapIsStoredSoItIsFoundAgain() {
        // QTemporaryDir removes each directory when it is destroyed. Only the first one serves as
        // the bitmap directory; the second stands for a file outside it.
        QTemporaryDir bitmaps, elsewhere;
        QImage picture(40, 30, QImage::Format_RGB32);
        picture.fill(Qt::red);
        QVERIFY(picture.save(bitmaps.filePath("eigen.bmp")));
        QVERIFY(picture.scaled(50, 50).save(elsewhere.filePath("fremd.bmp")));
        BitmapDir = bitmaps.path();

        auto block = TGraphBlock::CreateTyped(Id(1, 2), nullptr, ConstValue);
        // A file inside BitmapDir becomes a bare name relative to it; the save below shows
        // "eigen.bmp".
        block->SetBmpFile(MakeBitmapPathRelative(bitmaps.filePath("eigen.bmp")).toStdString());
        QVERIFY(block->OwnBitmap);
        // An own picture sets the rectangle size, here 40 by 30.
        QCOMPARE(block->Rect.Width(), 40);
        TLines saved = SaveBlock(*block);
        // The bitmap line is written last.
        QCOMPARE(saved.back(), std::string("BmpFile=eigen.bmp"));
        auto loaded = LoadBlock<TGraphBlock>(saved);
        QVERIFY(loaded->OwnBitmap);
        QCOMPARE(loaded->Rect.Height(), 30);

        const std::string outside = elsewhere.filePath("fremd.bmp").toStdString();
        // A file outside BitmapDir keeps its full path, and that path is saved as given.
        block->SetBmpFile(MakeBitmapPathRelative(QString::fromStdString(outside)).toStdString());
        saved = SaveBlock(*block);
        QCOMPARE(saved.back(), "BmpFile=" + outside);
        loaded = LoadBlock<TGraphBlock>(saved);
        // The width of 50 comes from the 50 by 50 picture, so loading used the full path.
        QCOMPARE(loaded->Rect.Width(), 50);

        // The copy has its own picture of the same file.
        auto copy = std::make_unique<TGraphBlock>(Id(1, 3), nullptr);
        copy->Assign(*loaded);
        QVERIFY(copy->OwnBitmap);
        // Assign gives the copy its own picture object instead of sharing the source's.
        QVERIFY(copy->Bitmap() != loaded->Bitmap());
        QCOMPARE(copy->Rect, loaded->Rect);

        // Dropping the own bitmap brings back the catalogue's.
        block->SetBmpFile("");
        // An empty name drops the own picture, and Bitmap() returns the catalogue's picture for
        // ConstValue again.
        QVERIFY(!block->OwnBitmap);
        QCOMPARE(block->Bitmap(), GetBlockBitmap(ConstValue));

        // A file that cannot be loaded falls back with a message; the name stays.
        platform::DialogRecorder recorder;
        // On a failed load the block keeps the name but falls back to the catalogue picture, and
        // one box is raised.
        block->SetBmpFile("fehlt.bmp");
        QVERIFY(!block->OwnBitmap);
        QCOMPARE(block->BmpFile, std::string("fehlt.bmp"));
        QCOMPARE(recorder.Boxes().size(), size_t(1));

        // Not found on load, the picture keeps its name and is saved back as read.
        saved = {"GraphBlock", "ID=65538", "0,0,60,20", "TYPE=700", "BmpFile=woanders/fehlt.bmp"};
        // The relative name is not found under BitmapDir. The block still keeps the name and
        // writes it back unchanged.
        loaded = LoadBlock<TGraphBlock>(saved);
        QVERIFY(!loaded->OwnBitmap);
        QCOMPARE(loaded->Bitmap(), GetBlockBitmap(ConstValue));
        QCOMPARE(SaveBlock(*loaded).back(), saved.back());
        QCOMPARE(recorder.Boxes().size(), size_t(2));
        // BitmapDir is cleared so that later tests do not look up names in a directory that is
        // about to be removed.
        BitmapDir.clear();
    }

    // TYPE=9999 has no catalogue picture, so the rectangle read is not resized afterwards.
    void rectangleReadInPartKeepsItsSize() {
        bool ok = true;
        auto block =
            LoadBlock<TGraphBlock>({"GraphBlock", "ID=65537", "100,50,", "TYPE=9999"}, &ok);
        QVERIFY(!ok);
        // Left and Top are taken, and the default 60 by 20 size is kept from them: 100 + 60 = 160
        // and 50 + 20 = 70.
        QCOMPARE(block->Rect, (TRect{100, 50, 160, 70}));
        block = LoadBlock<TGraphBlock>({"GraphBlock", "ID=65537", "100,50,130", "TYPE=9999"}, &ok);
        // A third field sets Right to 130, and Bottom still comes from the default height: 50 + 20
        // = 70.
        QCOMPARE(block->Rect, (TRect{100, 50, 130, 70}));
        // Out of the cell's range: not taken at all.
        block = LoadBlock<TGraphBlock>(
            {"GraphBlock", "ID=65537", "100,50,130,5000000", "TYPE=9999"}, &ok);
        // A rectangle with any value beyond the cell's range is dropped as a whole, and the
        // constructor default stays.
        QCOMPARE(block->Rect, (TRect{0, 0, 60, 20}));
    }

    // Every text, including ones that look like markers or like the font line, must save to lines
    // that no reader takes as a marker. It must then load back with the same text and style, and
    // save identically.
    void commentTextRoundTrips() {
        TTextBlock comment(Id(1, 5), nullptr);
        QCOMPARE(comment.Text, std::string("Kommentar"));
        QCOMPARE(comment.FontAsText(), std::string("Font=MS Sans Serif,8,0,0,0,0,0"));
        // The split literal keeps the hex escape from swallowing the following 'e', as in
        // parameterTextsKeepTheirShape.
        const std::string texts[] = {"Gr\xFC\xDF"
                                     "e",
                                     "#COMMENT_END",
                                     "#CELL_END",
                                     "#BLOCK_END",
                                     "#",
                                     "\x1B",
                                     "Font=x"};
        for (const std::string& text : texts) {
            comment.Text = text;
            comment.FontName = "Arial";
            comment.FontSize = 12;
            comment.FontColor = 0x0000FF;
            // In the font line, the fields after name and size are colour, bold, italic, underline
            // and strikeout. Bold | StrikeOut therefore writes "1,0,0,1", and colour 0x0000FF
            // writes 255.
            comment.FontStyle = TTextBlock::Bold | TTextBlock::StrikeOut;
            // The size is recomputed from the text before saving, so the reloaded block's
            // rectangle matches the saved one.
            comment.UpdateSize();
            const TLines saved = SaveBlock(comment);
            QCOMPARE(saved.back(), std::string("Font=Arial,12,255,1,0,0,1"));
            // No saved line may read as a marker, even for texts such as "#COMMENT_END".
            for (const std::string& line : saved)
                QVERIFY(!IsMarkerLine(line));
            bool ok = false;
            auto loaded = LoadBlock<TTextBlock>(ThroughFile(saved), &ok);
            QVERIFY(ok);
            QCOMPARE(loaded->Text, text);
            QCOMPARE(loaded->FontStyle, comment.FontStyle);
            QCOMPARE(SaveBlock(*loaded), saved);
        }
        // Older texts read unchanged.
        auto loaded = LoadBlock<TTextBlock>(
            {"TextBlock", "ID=9", "0,0,10,10", "Hallo #1", "Font=Courier,10,0,0,1,1,0"});
        // A '#' inside an older plain text is read as ordinary text.
        QCOMPARE(loaded->Text, std::string("Hallo #1"));
        // The fields "1,1" in the italic and underline places map to the Italic | Underline flags.
        QCOMPARE(loaded->FontStyle, TTextBlock::Italic | TTextBlock::Underline);
        // The size follows the text.
        QVERIFY(loaded->Rect.Width() > 10);
    }

    void commentFontNeedsAllSevenValues() {
        platform::DialogRecorder recorder;
        TTextBlock comment(Id(1, 5), nullptr);
        // The fields read are taken, the missing ones keep their values.
        QVERIFY(!comment.FontFromText("Font=Arial,10,0,1"));
        // Four fields are read and taken, so the call returns false; bold is 1, and italic,
        // underline and strikeout keep 0.
        QCOMPARE(comment.FontAsText(), std::string("Font=Arial,10,0,1,0,0,0"));
        // The key before '=' is not checked; "Egal=" reads like "Font=".
        QVERIFY(comment.FontFromText("Egal=Arial,10,0,0,1,0,0"));
        QCOMPARE(comment.FontName, std::string("Arial"));
        bool ok = true;
        // A comment with one text line and no font line fails to read.
        LoadBlock<TTextBlock>({"TextBlock", "ID=9", "0,0,10,10", "nur eine Zeile"}, &ok);
        QVERIFY(!ok);

        // Data index 0 is the text and the font line separated by CR LF. Without the separator the
        // call returns false and the text stays unchanged.
        QVERIFY(!comment.SetData(0, "ohne Zeilenende"));
        QCOMPARE(comment.Text, std::string("Kommentar"));
        // Splitting at the CR LF gives the text "Neu" and the font line "Font=Arial,9,0,0,0,0,0".
        QVERIFY(comment.SetData(0, "Neu\r\nFont=Arial,9,0,0,0,0,0"));
        QCOMPARE(comment.Text, std::string("Neu"));
        std::string data;
        // GetData rebuilds the same CR LF-joined form that SetData accepts.
        comment.GetData(0, data);
        QCOMPARE(data, std::string("Neu\r\nFont=Arial,9,0,0,0,0,0"));
        // Only index 0 exists; both directions throw EBlockError for index 1.
        QVERIFY_THROWS_EXCEPTION(EBlockError, comment.GetData(1, data));
        QVERIFY_THROWS_EXCEPTION(EBlockError, comment.SetData(1, data));
    }

    void copiesAreOfTheSameClass() {
        TTextBlock comment(Id(1, 1), nullptr);
        TGraphBlock function(Id(1, 2), nullptr);
        try {
            // The error message names TTextBlock, the class of the block passed in, not
            // TGraphBlock.
            function.Assign(comment);
            QFAIL("assigned across classes");
        } catch (const EBlockError& error) {
            QCOMPARE(std::string(error.what()),
                     std::string("Fehler bei TTextBlock.AssignTo: Falscher Zieltyp"));
        }

        auto source = LoadBlock<TGraphBlock>(
            {"GraphBlock", "ID=65540", "5,5,65,45", "IN01=65537,65537:0,0,5,25", "TYPE=200"});
        // Hidden is set only on the source, to check whether it is copied.
        source->GetInput(1)->Hidden = true;
        TGraphBlock copy(Id(1, 9), nullptr);
        copy.Assign(*source);
        // Assign copies content, but the copy keeps its own ID.
        QCOMPARE(copy.ID, Id(1, 9));
        QCOMPARE(copy.Rect, source->Rect);
        QCOMPARE(copy.InputCount, 1);
        // Each input is a new object that compares equal through Equals.
        QVERIFY(copy.GetInput(1) != source->GetInput(1));
        QVERIFY(copy.GetInput(1)->Equals(*source->GetInput(1)));
        // Hidden is not carried over to the copy.
        QVERIFY(!copy.GetInput(1)->Hidden);
    }

    void identifiersFollowTheCell() {
        auto block =
            LoadBlock<TGraphBlock>({"GraphBlock", "ID=65540", "5,5,65,45", "IN00=65537,1:0,0,5,25",
                                    "IN02=65538,1:0,0,5,35", "TYPE=200"});
        // Only the cell part changes: 65540 = Id(1, 4) becomes Id(3, 4), and source 65537 = Id(1,
        // 1) becomes Id(3, 1).
        block->SetCellNumber(3);
        QCOMPARE(block->ID, Id(3, 4));
        QCOMPARE(block->GetInput(0)->SourceId, Id(3, 1));
        QCOMPARE(block->GetInput(2)->SourceId, Id(3, 2));
        // ShiftIds adds to the local part of the block's ID and its sources: Id(3, 4) becomes
        // Id(3, 14), and Id(3, 2) becomes Id(3, 12).
        block->ShiftIds(10);
        QCOMPARE(block->ID, Id(3, 14));
        QCOMPARE(block->GetInput(2)->SourceId, Id(3, 12));

        // After the shift, input 0's source is Id(3, 1 + 10) = Id(3, 11), the ID of this block.
        TGraphBlock other(Id(3, 11), nullptr);
        std::vector<TBlock*> sources{&other};
        QVERIFY(block->HasInputFrom(sources));
        // DropInputsFrom removes input 0 and returns true only when it removed something, so the
        // second call below returns false.
        QVERIFY(block->DropInputsFrom(sources));
        QCOMPARE(block->InputCount, 1);
        QVERIFY(!block->HasInputFrom(sources));
        QVERIFY(!block->DropInputsFrom(sources));
    }

    void movingReroutesWireEnds() {
        // With grid alignment on, moves snap, and wire ends are placed on the grid.
        CellDisplay().CellAlignAtGrid = true;
        auto block = LoadBlock<TGraphBlock>(
            {"GraphBlock", "ID=65540", "105,45,165,85", "IN00=65537,1:25,65,105,65", "TYPE=200"});
        const int width = block->Rect.Width();
        // The wire's end moves to the new left edge, at the grid-snapped middle height of the
        // block.
        QVERIFY(block->MoveBy({20, 0}));
        QCOMPARE(block->Rect.Left, 125);
        QCOMPARE(block->GetInput(0)->Points[1],
                 QPoint(125, SnapToGrid(45 + block->Rect.Height() / 2)));
        QCOMPARE(block->Rect.Width(), width);
        // Less than half a grid step snaps back to where it was.
        QVERIFY(!block->MoveBy({3, 0}));

        // The block and its whole wire move together: Left goes from 125 to 225, and the wire's
        // first point goes from (25, 65) to (125, 165).
        block->MoveWithWires({100, 100});
        QCOMPARE(block->Rect.Left, 225);
        QCOMPARE(block->GetInput(0)->Points[0], QPoint(125, 165));
    }

    void blockPictureFillsItsRectangle() {
        // An unusual background colour makes the transparent pixels recognisable in the drawn
        // image.
        CellDisplay().CellBackgnd = QColor(1, 2, 3);
        auto block = TGraphBlock::CreateTyped(Id(1, 1), nullptr, ConstValue);
        const QImage* picture = block->Bitmap();
        QVERIFY(picture != nullptr);
        // Moving the block away from the image edge lets the test check the pixels just outside
        // its rectangle.
        block->MoveBy({100, 50});
        QImage image(400, 200, QImage::Format_RGB32);
        image.fill(Qt::white);
        {
            QPainter canvas(&image);
            block->Draw(canvas);
        }
        const TRect& r = block->Rect;
        int magenta = 0;
        for (int y = 0; y < picture->height(); ++y) {
            for (int x = 0; x < picture->width(); ++x) {
                const QRgb source = picture->pixel(x, y);
                const QRgb drawn = image.pixel(r.Left + x, r.Top + y);
                // Masking drops the alpha byte, so magenta in the picture marks a pixel that shows
                // the cell background.
                if ((source & 0xFFFFFF) == 0xFF00FF) {
                    ++magenta;
                    QCOMPARE(drawn, qRgb(1, 2, 3));
                } else {
                    // RGB32 pixels always read back with alpha 0xFF, so the source pixel is
                    // compared with its alpha set.
                    QCOMPARE(drawn, source | 0xFF000000);
                }
            }
        }
        // Without at least one magenta pixel, the transparency case would not have been checked at
        // all.
        QVERIFY(magenta > 0);
        // Both pixels stay white, so drawing stays inside the rectangle, and Right and Bottom lie
        // just outside it.
        QCOMPARE(image.pixel(r.Left - 1, r.Top), qRgb(255, 255, 255));
        QCOMPARE(image.pixel(r.Right, r.Bottom), qRgb(255, 255, 255));
    }

    void indexLabelShowsInTheCorner() {
        auto block = TGraphBlock::CreateTyped(Id(1, 1), nullptr, ConstValue);
        block->IndexLabel = "12";
        CellDisplay().IndexBackgnd = QColor(0, 200, 0);
        // Each call draws on a fresh white image, so the two results differ only by the visibility
        // setting.
        auto render = [&] {
            QImage image(200, 100, QImage::Format_RGB32);
            image.fill(Qt::white);
            QPainter canvas(&image);
            block->Draw(canvas);
            return image;
        };
        CellDisplay().BlockIndicesVisible = false;
        const QImage without = render();
        CellDisplay().BlockIndicesVisible = true;
        const QImage with = render();
        const QRgb green = qRgb(0, 200, 0);
        // The label's background fills the top right corner, and only while indices are visible.
        QCOMPARE(with.pixel(block->Rect.Right - 1, block->Rect.Top), green);
        QVERIFY(without.pixel(block->Rect.Right - 1, block->Rect.Top) != green);
        // The top left corner keeps the picture, which confirms that the label sits at the right.
        QVERIFY(with.pixel(block->Rect.Left, block->Rect.Top) != green);
    }

    void blockWithoutPictureShowsItsText() {
        TGraphBlock block(Id(1, 1), nullptr);
        block.TypeId = 9999; // no picture
        block.Rect = {10, 10, 70, 30};
        auto render = [&] {
            QImage image(100, 50, QImage::Format_RGB32);
            image.fill(Qt::white);
            QPainter canvas(&image);
            block.Draw(canvas);
            return image;
        };
        QImage image = render();
        const QRgb yellow = QColor(Qt::yellow).rgb();
        // The yellow fill starts inside a frame.
        QCOMPARE(image.pixel(13, 13), yellow);
        // The frame is drawn one pixel in from the rectangle's edge.
        QCOMPARE(image.pixel(11, 11), qRgb(0, 0, 0));
        QCOMPARE(image.pixel(10, 10), qRgb(255, 255, 255));
        int navy = 0;
        for (int y = 10; y < 30; ++y)
            for (int x = 10; x < 70; ++x)
                navy += qBlue(image.pixel(x, y)) > qRed(image.pixel(x, y)) + 40 ? 1 : 0;
        QVERIFY(navy > 5); // "???"

        // Too narrow for any text: still ends, inside the rectangle.
        block.ParamText = "ein sehr langer Parametertext";
        // The widths shrink down to an empty rectangle. The loop also shows that drawing still
        // returns when no text fits.
        for (int width : {60, 8, 2, 0}) {
            block.Rect = {10, 10, 10 + width, 30};
            image = render();
            // Column 80 lies right of every tested rectangle (at most 10 + 60 = 70), so the long
            // text must stay clipped to the rectangle.
            for (int y = 0; y < 50; ++y)
                QCOMPARE(image.pixel(80, y), qRgb(255, 255, 255));
        }
    }
};

QTEST_MAIN(TestBlocks)
#include "tst_blocks.moc"
