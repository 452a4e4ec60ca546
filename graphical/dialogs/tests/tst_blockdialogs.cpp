// The block property dialogs driven by real key and mouse events.
#include <QtTest>

#include <QApplication>
#include <QClipboard>
#include <QColorDialog>
#include <QDialogButtonBox>
#include <QFontDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include "framework/tests/eventloop.h"
#include "framework/utils.h"
#include "graphical/dialogs/blockbmpdlg.h"
#include "graphical/dialogs/commentblockdialog.h"
#include "graphical/model/blockcatalogue.h"
#include "graphical/model/graphblock.h"
#include "platform/qt/dialogs.h"

namespace {

// A solid picture of the given size stored as BMP. A failing QVERIFY here returns from this helper
// only, not from the calling test.
void SaveBitmap(const QString& path, int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QVERIFY(image.save(path, "BMP"));
}

} // namespace

class TestBlockDialogs : public QObject {
    Q_OBJECT

    QTemporaryDir bitmaps_;

private slots:
    // The catalogue is loaded once for all tests. BitmapDir points at the temporary folder, so the
    // bare names "klein.bmp" and "gross.bmp" are found through the BitmapDir fallback.
    void initTestCase() {
        QVERIFY(LoadBlockCatalogue());
        BitmapDir = bitmaps_.path();
        SaveBitmap(bitmaps_.filePath("klein.bmp"), 30, 20);
        SaveBitmap(bitmaps_.filePath("gross.bmp"), 300, 150);
    }
    // Puts the global folder back so that nothing after these tests looks into the deleted
    // temporary directory.
    void cleanupTestCase() {
        BitmapDir.clear();
        FreeBlockCatalogue();
    }

    void commentDialogTakesTextAndFont() {
        TCommentBlockDlg dialog;
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Eigenschaften des Kommentarblocks"));
        dialog.SetText("alt");
        dialog.SetCommentFont(QFont("Arial", 8), Qt::black);
        int fontDialogs = 0;
        // Stands in for the font dialog: it counts its calls and returns a larger italic red font
        // as if confirmed.
        dialog.dlgFont = [&](QFont& font, QColor& color) {
            ++fontDialogs;
            font.setPointSize(14);
            font.setItalic(true);
            color = Qt::red;
            return true;
        };
        dialog.show();
        dialog.eCommentText->selectAll();
        QTest::keyClicks(dialog.eCommentText, "Gr");
        // The umlaut goes in as a key event that carries only its text, with no key code.
        QTest::sendKeyEvent(QTest::Click, dialog.eCommentText, Qt::Key_unknown,
                            QString::fromUtf8("ö"), Qt::NoModifier);
        QTest::keyClicks(dialog.eCommentText, "sse");
        QTest::mouseClick(dialog.FontButton, Qt::LeftButton);
        // One click on the font button asks the font dialog exactly once.
        QCOMPARE(fontDialogs, 1);
        QTest::mouseClick(dialog.OkButton, Qt::LeftButton);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        // Selecting all first makes the typed text replace "alt" instead of extending it.
        QCOMPARE(dialog.Text(), QString::fromUtf8("Grösse"));
        QCOMPARE(dialog.CommentFont().pointSize(), 14);
        QVERIFY(dialog.CommentFont().italic());
        QCOMPARE(dialog.CommentColor(), QColor(Qt::red));

        // A cancelled font dialog keeps the font.
        dialog.dlgFont = [](QFont&, QColor&) { return false; };
        // The stub returns false, so the font from the first round must stay at 14 points.
        QTest::mouseClick(dialog.FontButton, Qt::LeftButton);
        QCOMPARE(dialog.CommentFont().pointSize(), 14);
    }

    // Here the real font and colour dialogs appear, and handlers registered through
    // fixture::WhenShown work them. The colour handler is registered inside the font handler, so
    // it waits for the colour dialog that follows the font dialog.
    void fontButtonAsksForFontAndColour() {
        TCommentBlockDlg dialog;
        dialog.SetCommentFont(QFont("Arial", 8), Qt::black);
        dialog.show();
        auto clickOk = [](QDialog& shown) {
            auto* box = shown.findChild<QDialogButtonBox*>();
            QVERIFY(box != nullptr);
            QTest::mouseClick(box->button(QDialogButtonBox::Ok), Qt::LeftButton);
        };
        bool colourAsked = false;
        fixture::WhenShown<QFontDialog>([&](QFontDialog& fonts) {
            QFont font = fonts.currentFont();
            font.setPointSize(40);
            font.setUnderline(true);
            fonts.setCurrentFont(font);
            fixture::WhenShown<QColorDialog>([&](QColorDialog& colours) {
                colourAsked = true;
                colours.setCurrentColor(QColor(0, 128, 0));
                clickOk(colours);
            });
            clickOk(fonts);
        });
        QTest::mouseClick(dialog.FontButton, Qt::LeftButton);
        QVERIFY(colourAsked);
        QCOMPARE(dialog.CommentColor(), QColor(0, 128, 0));
        // 40 points were chosen in the font dialog, yet 24 are expected: the comment dialog is
        // required to limit the size to 24.
        QCOMPARE(dialog.CommentFont().pointSize(), 24);
        QVERIFY(dialog.CommentFont().underline());

        // Cancelling the colour keeps the colour, not the font.
        fixture::WhenShown<QFontDialog>([&](QFontDialog& fonts) {
            QFont font = fonts.currentFont();
            font.setPointSize(10);
            fonts.setCurrentFont(font);
            fixture::WhenShown<QColorDialog>([](QColorDialog& colours) { colours.reject(); });
            clickOk(fonts);
        });
        // The colour dialog is rejected, but the font chosen before it still applies: 10 points,
        // while the colour stays green.
        QTest::mouseClick(dialog.FontButton, Qt::LeftButton);
        QCOMPARE(dialog.CommentColor(), QColor(0, 128, 0));
        QCOMPARE(dialog.CommentFont().pointSize(), 10);
    }

    void commentBlockEditsThroughItsDialog() {
        TTextBlock comment(65537, nullptr);
        // The old width is kept to check that the block grows for the longer bold text.
        const int oldWidth = comment.Rect.Width();
        fixture::WhenShown<TCommentBlockDlg>([](TCommentBlockDlg& dialog) {
            dialog.dlgFont = [](QFont& font, QColor& color) {
                font.setBold(true);
                color = QColor(0, 0, 255);
                return true;
            };
            dialog.eCommentText->selectAll();
            QTest::keyClicks(dialog.eCommentText, "Ein deutlich laengerer Kommentar");
            QTest::mouseClick(dialog.FontButton, Qt::LeftButton);
            QTest::mouseClick(dialog.OkButton, Qt::LeftButton);
        });
        bool changed = false;
        QVERIFY(comment.EditData(0, changed));
        QVERIFY(changed);
        QCOMPARE(comment.Text, std::string("Ein deutlich laengerer Kommentar"));
        QCOMPARE(comment.FontStyle, int(TTextBlock::Bold));
        // Blue 255 is expected in bits 16 to 23, so the stored colour has red in its lowest byte.
        QCOMPARE(comment.FontColor, 0xFF0000u);
        QVERIFY(comment.Rect.Width() > oldWidth);

        // OK without a change reports none; Cancel reports failure.
        fixture::WhenShown<TCommentBlockDlg>(
            [](TCommentBlockDlg& dialog) { QTest::mouseClick(dialog.OkButton, Qt::LeftButton); });
        // With nothing edited, EditData still succeeds, and changed is reset to false.
        QVERIFY(comment.EditData(0, changed));
        QVERIFY(!changed);
        fixture::WhenShown<TCommentBlockDlg>([](TCommentBlockDlg& dialog) {
            QTest::keyClicks(dialog.eCommentText, "x");
            QTest::mouseClick(dialog.CancelButton, Qt::LeftButton);
        });
        // Cancel makes EditData fail and leaves the text as it was, even though "x" was typed.
        QVERIFY(!comment.EditData(0, changed));
        QCOMPARE(comment.Text, std::string("Ein deutlich laengerer Kommentar"));
        // A comment block offers no edit number 1, the bitmap edit of function blocks.
        QVERIFY(!comment.EditData(1, changed));
    }

    void commentFontStaysAsStoredAfterOkWithoutAChange() {
        // A fresh comment block starts with the font "MS Sans Serif", which this test relies on.
        TTextBlock comment(65537, nullptr);
        QCOMPARE(comment.FontName, std::string("MS Sans Serif"));
        comment.FontColor = 0x80000008; // a system colour, which the colour dialog cannot show
        // The text form is taken before editing, so a round trip through both dialogs with OK can
        // be compared against it.
        const std::string stored = comment.FontAsText();
        QFont offered;
        fixture::WhenShown<TCommentBlockDlg>([&](TCommentBlockDlg& dialog) {
            fixture::WhenShown<QFontDialog>([&](QFontDialog& fonts) {
                offered = fonts.currentFont();
                fixture::WhenShown<QColorDialog>([](QColorDialog& colours) {
                    QTest::mouseClick(
                        colours.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok),
                        Qt::LeftButton);
                });
                QTest::mouseClick(
                    fonts.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok),
                    Qt::LeftButton);
            });
            QTest::mouseClick(dialog.FontButton, Qt::LeftButton);
            QTest::mouseClick(dialog.OkButton, Qt::LeftButton);
        });
        // changed starts as true to prove that EditData clears it.
        bool changed = true;
        QVERIFY(comment.EditData(0, changed));
        QVERIFY(!offered.italic() && !offered.bold());
        // The font dialog was offered the stored font: 8 points, neither bold nor italic.
        QCOMPARE(offered.pointSize(), 8);
        QVERIFY(!changed);
        // Confirming both dialogs unchanged keeps the stored system colour and font text exactly.
        QCOMPARE(comment.FontAsText(), stored);
    }

    void bitmapDialogPreviewsTheFile() {
        TBlockBitmapDlg dialog;
        dialog.show();
        QTest::keyClicks(dialog.eFileName, "klein.bmp");
        // Each typed character fires textChanged, so the preview follows the text as it is typed.
        QCOMPARE(dialog.FileName(), QStringLiteral("klein.bmp"));
        QVERIFY(!dialog.PreviewImage->pixmap().isNull());
        // The 30×20 picture is smaller than the preview and is shown unscaled.
        QCOMPARE(dialog.PreviewImage->pixmap().size(), QSize(30, 20));

        // Larger pictures are shrunk into the preview.
        dialog.eFileName->clear();
        QTest::keyClicks(dialog.eFileName, "gross.bmp");
        // The 300×150 picture is shrunk to fit the 98-pixel preview.
        QVERIFY(dialog.PreviewImage->pixmap().width() <= 98);

        dialog.eFileName->clear();
        QTest::keyClicks(dialog.eFileName, "nichtda.bmp");
        // An unknown name clears the preview.
        QVERIFY(dialog.PreviewImage->pixmap().isNull());
    }

    void bitmapDialogRefusesMissingFiles() {
        // The recorder collects the error boxes and beeps, so what an OK press shows can be
        // checked.
        platform::DialogRecorder recorder;
        TBlockBitmapDlg dialog;
        dialog.show();
        QTest::keyClicks(dialog.eFileName, "nichtda.bmp");
        QTest::mouseClick(dialog.OkButton, Qt::LeftButton);
        // A refused OK leaves the dialog open.
        QVERIFY(dialog.isVisible());
        QCOMPARE(recorder.Boxes().size(), size_t(1));
        QCOMPARE(recorder.Boxes()[0].text,
                 QString::fromUtf8("nichtda.bmp ist keine gültige Bitmapdatei!"));
        // ShowError beeps with the exclamation sound before it shows the box.
        QCOMPARE(recorder.Beeps().front(), platform::BeepKind::Exclamation);
        recorder.Clear();

        // A picture whose name would split its line in the project file is refused, and so is
        // one the project's Windows-1252 text would store with "?".
        const auto refused = [&](const QString& name, const QString& message) {
            // The file is created so that the preview succeeds and only the name check can refuse
            // it.
            SaveBitmap(bitmaps_.filePath(name), 30, 20);
            QApplication::clipboard()->setText(name);
            dialog.eFileName->selectAll();
            // Ctrl+V replaces the selected text with the whole name from the clipboard in one
            // edit.
            QTest::keyClick(dialog.eFileName, Qt::Key_V, Qt::ControlModifier);
            // The preview exists, so the refusal after OK comes from the name check and not from
            // loading.
            QVERIFY(!dialog.PreviewImage->pixmap().isNull());
            QTest::mouseClick(dialog.OkButton, Qt::LeftButton);
            QVERIFY(dialog.isVisible());
            QCOMPARE(recorder.Boxes().size(), size_t(1));
            QCOMPARE(recorder.Boxes()[0].text, message.arg(name));
            recorder.Clear();
        };
        // A line break inside the name is refused as a control character.
        refused(QStringLiteral("zwei\n#BLOCK_END.bmp"),
                QString::fromUtf8("Der Dateiname %1 enthält einen Zeilenumbruch oder ein anderes "
                                  "Steuerzeichen!"));
        // Cyrillic letters lie outside Windows-1252, so this name is refused by the second rule.
        refused(QString::fromUtf8("Жук.bmp"),
                QString::fromUtf8("Der Dateiname %1 enthält Zeichen, die in der Projektdatei "
                                  "nicht gespeichert werden können!"));

        // An empty name means no own bitmap.
        dialog.eFileName->clear();
        // An empty name closes the dialog as accepted, with no box.
        QTest::mouseClick(dialog.OkButton, Qt::LeftButton);
        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
    }

    // A file outside every bitmap folder keeps its full path, because its bare name would not find
    // it again.
    void bitmapChosenOutsideKeepsItsPath() {
        QTemporaryDir elsewhere;
        const QString outside = elsewhere.filePath("fremd.bmp");
        SaveBitmap(outside, 40, 40);
        TBlockBitmapDlg dialog;
        QString started;
        dialog.dlgFileSelect = [&](const QString& start) {
            started = start;
            return std::optional<QString>(outside);
        };
        dialog.SetFileName("klein.bmp");
        dialog.show();
        QTest::mouseClick(dialog.bSelectFile, Qt::LeftButton);
        // The open dialog starts from the name set before the click.
        QCOMPARE(started, QStringLiteral("klein.bmp"));
        QCOMPARE(dialog.FileName(), outside);

        dialog.dlgFileSelect = [&](const QString&) {
            return std::optional<QString>(bitmaps_.filePath("klein.bmp"));
        };
        QTest::mouseClick(dialog.bSelectFile, Qt::LeftButton);
        // A full path into BitmapDir is shortened to the bare name, because that name finds the
        // same file.
        QCOMPARE(dialog.FileName(), QStringLiteral("klein.bmp"));
    }

    void bitmapFoundInTheFoldersIsKeptByItsBareName() {
        // "Bitmaps/" beside the current directory is one of the bitmap folders.
        QTemporaryDir work;
        const QString previous = QDir::currentPath();
        // The working directory becomes the temporary folder, so the relative "Bitmaps/" lookup of
        // FindBitmapFile looks into it.
        QVERIFY(QDir::setCurrent(work.path()));
        QVERIFY(QDir(work.path()).mkpath("Bitmaps/sub") && QDir(work.path()).mkpath("andere"));
        SaveBitmap(work.filePath("Bitmaps/eigen.bmp"), 20, 20);
        SaveBitmap(work.filePath("Bitmaps/sub/tief.bmp"), 20, 20);
        SaveBitmap(work.filePath("andere/eigen.bmp"), 20, 20);
        TBlockBitmapDlg dialog;
        dialog.show();
        // Both typed forms lead to the same file that the bare name finds, so both are stored as
        // "eigen.bmp".
        for (const char* typed : {"eigen.bmp", "Bitmaps/eigen.bmp"}) {
            dialog.eFileName->clear();
            QTest::keyClicks(dialog.eFileName, typed);
            QCOMPARE(dialog.FileName(), QStringLiteral("eigen.bmp"));
        }
        dialog.dlgFileSelect = [&](const QString&) {
            return std::optional<QString>(work.filePath("Bitmaps/eigen.bmp"));
        };
        // A choice from the open dialog is shortened in the same way.
        QTest::mouseClick(dialog.bSelectFile, Qt::LeftButton);
        QCOMPARE(dialog.FileName(), QStringLiteral("eigen.bmp"));

        // A file the folders do not find by its bare name keeps its full path, also one whose
        // bare name finds another file.
        for (const char* typed : {"Bitmaps/sub/tief.bmp", "andere/eigen.bmp"}) {
            dialog.eFileName->clear();
            QTest::keyClicks(dialog.eFileName, typed);
            // The expected full path is the working folder plus the typed name, since a relative
            // name resolves against the current directory.
            QCOMPARE(dialog.FileName(), work.filePath(QString::fromLatin1(typed)));
        }
        // The previous working directory is restored for the tests that follow.
        QVERIFY(QDir::setCurrent(previous));
    }

    void functionBlockTakesTheChosenBitmap() {
        auto block = TGraphBlock::CreateTyped(65537, nullptr, 700);
        fixture::WhenShown<TBlockBitmapDlg>([](TBlockBitmapDlg& dialog) {
            QTest::keyClicks(dialog.eFileName, "klein.bmp");
            QTest::mouseClick(dialog.OkButton, Qt::LeftButton);
        });
        bool changed = false;
        // Edit number 1 opens the bitmap dialog for a function block.
        QVERIFY(block->EditData(1, changed));
        QVERIFY(changed);
        QVERIFY(block->OwnBitmap);
        QCOMPARE(block->BmpFile, std::string("klein.bmp"));
        // The block takes on the width of the 30-pixel picture.
        QCOMPARE(block->Rect.Width(), 30);

        fixture::WhenShown<TBlockBitmapDlg>([](TBlockBitmapDlg& dialog) {
            QCOMPARE(dialog.eFileName->text(), QStringLiteral("klein.bmp"));
            // Clearing the name on OK drops the own bitmap, so the block shows its type's
            // catalogue bitmap again.
            dialog.eFileName->clear();
            QTest::mouseClick(dialog.OkButton, Qt::LeftButton);
        });
        QVERIFY(block->EditData(1, changed));
        QVERIFY(!block->OwnBitmap);
        QCOMPARE(block->Bitmap(), GetBlockBitmap(700));

        fixture::WhenShown<TBlockBitmapDlg>([](TBlockBitmapDlg& dialog) {
            QTest::mouseClick(dialog.CancelButton, Qt::LeftButton);
        });
        // Cancel makes EditData fail without reporting a change.
        QVERIFY(!block->EditData(1, changed));
        QVERIFY(!changed);
        // Setting data number 2 on this block throws EBlockError.
        QVERIFY_THROWS_EXCEPTION(EBlockError, block->SetData(2, "x"));
    }
};

// QTEST_MAIN supplies main with an application object, which the widgets need.
QTEST_MAIN(TestBlockDialogs)
#include "tst_blockdialogs.moc"
