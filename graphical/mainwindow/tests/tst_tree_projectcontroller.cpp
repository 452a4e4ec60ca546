// The project tree: what it shows for a project, how it follows the project's changes, its
// commands and keys, renaming in place, dragging cells and its desktop part.
#include <QtTest>

#include <QClipboard>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMdiArea>
#include <QMenu>
#include <QPointer>
#include <QTreeWidget>

#include <stdexcept>

#include "framework/desktop.h"
#include "framework/mrufilelist.h"
#include "framework/simwindows/rowgrid.h"
#include "framework/winregistry.h"
#include "graphical/editors/commentedit.h"
#include "graphical/editors/tableedit.h"
#include "graphical/mainwindow/projectcontroller.h"
#include "graphical/model/blockcatalogue.h"
#include "graphical/model/blocklist.h"
#include "graphical/model/conversiontable.h"
#include "graphical/simwindows/terminal.h"
#include "graphical/tests/edittestmodel.h"
#include "platform/qt/dialogs.h"
#include "platform/settings.h"

using namespace edittest;

// Stands in for the cell editor: remembers the cell it shows.
class FakeCellForm : public TMDIChildForm {
    Q_OBJECT
public:
    using TMDIChildForm::TMDIChildForm;
    // Written by the ShowCell hook set in initTestCase and read back by the CellOf hook, so the
    // controller finds out which cell this window shows only through those two hooks.
    int Cell = 0;
    // Each code received, in arrival order, so a test can count how often one aspect, such as
    // nmCurrentItem, reached this window.
    QList<int> Notified;
    // When set, UpdateAspekt still records the code and then throws, which lets a test see where
    // the exception's text ends up.
    bool FailNotified = false;
    void UpdateAspekt(int code, NotifyData) override {
        Notified << code;
        if (FailNotified)
            throw std::runtime_error("Anzeige gescheitert");
    }
};

namespace {

// Cell nodes carry their cell number unchanged, so cell 3 carries 3; the cells folder carries 0,
// which is CellData(0).
constexpr uint32_t CellData(int n) {
    return uint32_t(n);
}
// A table node carries the tables folder's value with the table number in the low bits, so table 2
// is 0xFFFE0002; the folder itself is 0xFFFE0000, which is TableData(0).
constexpr uint32_t TableData(int n) {
    return 0xFFFE0000u | uint32_t(n);
}

} // namespace

// Before each test, a fresh window holds the tree, an MDI area, the popup menu and the MRU list,
// with a controller over them that has the sample project open; the helpers read back what the
// tree and the model show.
class TestProjectController : public QObject {
    Q_OBJECT

    QTemporaryDir workDir_;
    // Written once into the temporary directory; init reopens it before every test, so changes
    // made by one test never reach the next.
    QString projectFile_;
    std::unique_ptr<QWidget> window_;
    QTreeWidget* tree_ = nullptr;
    QMdiArea* area_ = nullptr;
    QMenu* popup_ = nullptr;
    TMRUFileList* mru_ = nullptr;
    std::unique_ptr<TProjectController> controller_;
    std::unique_ptr<platform::DialogRecorder> boxes_;
    // Every fake cell form made through the creation hook, in order; its size tells a test whether
    // an editor was reused or a new one was made. init empties it.
    QList<FakeCellForm*> created_;

    TQuendalModel* Model() { return controller_->GetModel(); }
    QTreeWidgetItem* Cells() { return controller_->CellsNode(); }
    QTreeWidgetItem* Tables() { return controller_->TablesNode(); }
    static int Image(const QTreeWidgetItem* node) {
        return node->data(0, TProjectController::ImageRole).toInt();
    }
    static int State(const QTreeWidgetItem* node) {
        return node->data(0, TProjectController::StateRole).toInt();
    }
    static uint32_t Data(const QTreeWidgetItem* node) { return TProjectController::DataOf(node); }
    // Cell labels in tree order; tests compare them with ModelCells to show that the tree follows
    // the model's order and names.
    QStringList CellTexts() {
        QStringList texts;
        for (int i = 0; i < Cells()->childCount(); ++i)
            texts << Cells()->child(i)->text(0);
        return texts;
    }
    QStringList ModelCells() {
        QStringList names;
        for (const auto& cell : Model()->Cells)
            names << QString::fromStdString(cell->Name);
        return names;
    }
    // Returns the texts of the boxes recorded so far and empties the recorder, so later checks,
    // and the check in cleanup, see only new boxes.
    QStringList BoxTexts() {
        QStringList texts;
        for (const auto& box : boxes_->Boxes())
            texts << box.text;
        boxes_->Clear();
        return texts;
    }
    // Null when the active subwindow is a table, comment or terminal window rather than a fake
    // cell form.
    FakeCellForm* ActiveCellForm() { return qobject_cast<FakeCellForm*>(area_->activeSubWindow()); }

    // The viewport's drag events end here; a synthesized drag event does not reach the
    // viewport's filters without a drag in progress.
    void SendDrag(QEvent::Type type, QTreeWidgetItem* target, Qt::KeyboardModifiers modifiers,
                  QMimeData& mime, bool* accepted = nullptr) {
        // A Drop goes to Drop; any other type, DragMove in these tests, goes to DragOver, and the
        // controller's answer is passed back as the acceptance.
        const bool ok = type == QEvent::Drop ? controller_->Drop(&mime, target, modifiers)
                                             : controller_->DragOver(&mime, target, modifiers);
        if (accepted)
            *accepted = ok;
    }
    // The drag is marked with the controller's own address written as decimal text; a mark holding
    // any other number, such as "1" in the drag test, is refused. The caller owns the returned
    // object.
    QMimeData* DragMime() {
        auto* mime = new QMimeData();
        mime->setData(TProjectController::DragFormat,
                      QByteArray::number(quintptr(controller_.get())));
        return mime;
    }
    // Press, release, then the double-click press and its release, as the window system sends.
    void DoubleClick(QPoint at) {
        QTest::mouseClick(tree_->viewport(), Qt::LeftButton, {}, at);
        // A hand-built mouse event also needs the global position, so it is mapped from the
        // viewport point.
        const QPointF global = tree_->viewport()->mapToGlobal(QPointF(at));
        QMouseEvent press(QEvent::MouseButtonDblClick, QPointF(at), global, Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(tree_->viewport(), &press);
        QTest::mouseRelease(tree_->viewport(), Qt::LeftButton, {}, at);
    }
    // Types the name into the node's in-place editor; false when none opens.
    bool RenameInPlace(QTreeWidgetItem* node, const char* name) {
        // The node is made current and the tree is given focus first, so the editor opens on this
        // node and typed keys reach it.
        tree_->setCurrentItem(node);
        tree_->setFocus();
        tree_->editItem(node);
        // This finds the first line edit under the tree, which is why tests wait until an earlier
        // editor has closed before they start the next rename.
        auto* editor = tree_->findChild<QLineEdit*>();
        if (!editor)
            return false;
        // Selecting all first makes the typed name replace the label instead of being added to it.
        editor->selectAll();
        QTest::keyClicks(editor, name);
        QTest::keyClick(editor, Qt::Key_Return);
        return true;
    }
    // Press and release at the node's centre select it, as a real drag would start; the drag
    // events themselves come from SendDrag.
    void PressOn(QTreeWidgetItem* node, Qt::KeyboardModifiers modifiers = {}) {
        QTest::mousePress(tree_->viewport(), Qt::LeftButton, modifiers,
                          tree_->visualItemRect(node).center());
        QTest::mouseRelease(tree_->viewport(), Qt::LeftButton, modifiers,
                            tree_->visualItemRect(node).center());
    }

private slots:
    void initTestCase() {
        QVERIFY(LoadBlockCatalogue());
        // Made the current directory so that the relative names used below ("long.mtp", "a.tab"
        // and others) are created inside the temporary directory.
        QVERIFY(QDir::setCurrent(workDir_.path()));
        projectFile_ = QDir::current().filePath("sample.mtp");
        QVERIFY(WriteFile(projectFile_, SampleProject()));
        // Every cell editor the controller asks for becomes a FakeCellForm and is recorded in
        // created_.
        CellEditors.Create = [this](TQuendalModel* model) -> TMDIChildForm* {
            auto* form = TMDIChildForm::Create<FakeCellForm>(model);
            created_ << form;
            return form;
        };
        // Any other window yields -1, so table, comment and terminal windows are never taken for a
        // cell editor.
        CellEditors.CellOf = [](TMDIChildForm* form) {
            auto* cell = qobject_cast<FakeCellForm*>(form);
            return cell ? cell->Cell : -1;
        };
        CellEditors.ShowCell = [](TMDIChildForm* form, int number) {
            static_cast<FakeCellForm*>(form)->Cell = number;
        };
    }
    void cleanupTestCase() {
        // The hooks are cleared because two of them capture this fixture, which ends here.
        CellEditors = {};
        FreeBlockCatalogue();
    }
    void init() {
        // Options are set again before every test, because some tests change them, and before
        // OpenProject, so the tree opens as the opening test expects: cells folder expanded,
        // tables folder closed, first cell in an editor.
        AutoExpandCells = true;
        AutoExpandTables = false;
        AutoOpenFirstCell = true;
        AutoSynchronize = false;
        // The recorder exists before the controller opens the project, so any box shown while
        // opening is caught.
        boxes_ = std::make_unique<platform::DialogRecorder>();
        window_ = std::make_unique<QWidget>();
        auto* layout = new QHBoxLayout(window_.get());
        tree_ = new QTreeWidget();
        area_ = new QMdiArea();
        popup_ = new QMenu(window_.get());
        mru_ = new TMRUFileList(window_.get());
        layout->addWidget(tree_);
        layout->addWidget(area_, 1);
        window_->resize(900, 600);
        // The window is shown and exposed first because visualItemRect and the synthesized mouse
        // and key events need a laid-out, visible tree.
        window_->show();
        QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
        controller_ = std::make_unique<TProjectController>(tree_, popup_, mru_, area_);
        created_.clear();
        QVERIFY(controller_->OpenProject(projectFile_));
    }
    void cleanup() {
        // The controller goes first, while the widgets it was given are still alive; the window
        // owns them through the layout and parents.
        controller_.reset();
        window_.reset();
        // A box that a test did not drain through BoxTexts is printed and fails the test.
        const QStringList texts = BoxTexts();
        for (const QString& text : texts)
            qWarning("unexpected box: %s", qPrintable(text));
        QVERIFY(texts.isEmpty());
        boxes_.reset();
    }

    void openingShowsTheProjectAndItsFirstCell() {
        QTreeWidgetItem* root = tree_->topLevelItem(0);
        QCOMPARE(tree_->topLevelItemCount(), 1);
        QCOMPARE(root->text(0), QStringLiteral("Kommentar zum Programm"));
        // Root, tables folder and cells folder carry 0xFFFF0000, 0xFFFE0000 and 0, so each
        // folder's value is what its children's values become with number 0.
        QCOMPARE(Data(root), 0xFFFF0000u);
        QCOMPARE(Image(root), 2);
        QCOMPARE(root->child(0), Tables());
        QCOMPARE(root->child(1), Cells());
        QCOMPARE(Tables()->text(0), QStringLiteral("Umsetzungstabellen"));
        QCOMPARE(Data(Tables()), 0xFFFE0000u);
        QCOMPARE(Cells()->text(0), QStringLiteral("Programmzellen"));
        QCOMPARE(Data(Cells()), 0u);
        QCOMPARE(Tables()->childCount(), 1);
        QCOMPARE(Tables()->child(0)->text(0), QStringLiteral("Kurve"));
        QCOMPARE(Data(Tables()->child(0)), TableData(1));
        QCOMPARE(Image(Tables()->child(0)), 4);
        QCOMPARE(CellTexts(), QStringList({"Eins", "Zwei", "Drei"}));
        QCOMPARE(Data(Cells()->child(2)), CellData(3));
        QCOMPARE(Image(Cells()->child(0)), 3);
        QVERIFY(Cells()->isExpanded());
        QCOMPARE(Image(Cells()), 1);
        QVERIFY(!Tables()->isExpanded());
        QCOMPARE(Image(Tables()), 0);
        // AutoOpenFirstCell selected the first cell and opened exactly one editor on cell 1.
        QCOMPARE(tree_->currentItem(), Cells()->child(0));
        QCOMPARE(created_.size(), 1);
        QCOMPARE(created_[0]->Cell, 1);

        // The same file again changes nothing.
        TQuendalModel* model = Model();
        // Opening the file that is already open returns false, keeps the same model object and
        // opens no further editor.
        QVERIFY(!controller_->OpenProject(projectFile_));
        QCOMPARE(Model(), model);
        QCOMPARE(created_.size(), 1);
    }

    void closingAsksAndRemembersTheFile() {
        // The inserted cell leaves unsaved changes, so closing has to ask.
        Model()->InsertNewCell(-1);
        // With Cancel queued, the close is refused and the model stays; with No queued below, the
        // project closes without saving.
        boxes_->QueueAnswer(platform::Button::Cancel);
        QVERIFY(!controller_->CloseProject(false));
        QCOMPARE(BoxTexts().size(), 1);
        QVERIFY(Model());
        boxes_->QueueAnswer(platform::Button::No);
        QVERIFY(controller_->CloseProject(false));
        QCOMPARE(BoxTexts().size(), 1);
        QVERIFY(!Model());
        QCOMPARE(tree_->topLevelItemCount(), 0);
        // The closed file becomes the first entry of the recent-files list.
        QCOMPARE(mru_->Names().value(0), projectFile_);
        QVERIFY(!controller_->IsCommandEnabled(600));
        // An empty name opens a new, empty project; with no first cell to open, the cells folder
        // becomes current.
        QVERIFY(controller_->OpenProject(QString()));
        QCOMPARE(tree_->currentItem(), Cells());
        QVERIFY(!controller_->HasCells());
    }

    void failedOpenLeavesTheTerminalEmpty() {
        Model()->TerminalLines = {"eins", "zwei", "drei"};
        TTerminalForm* terminal = ShowTerminalWindow(area_, Model());
        QCOMPARE(terminal->Grid()->RowCount(), 3);
        // The user works in another window while the project goes.
        controller_->OpenCell(2);
        QVERIFY(area_->activeSubWindow() != terminal);
        const QString damaged = QDir::current().filePath("damaged.mtp");
        QVERIFY(WriteFile(damaged, "kein Projekt\r\n"));
        // The damaged file fails to open, is reported in one box and leaves no model; the terminal
        // stays the shown TerminalForm but is cut down to a single empty row.
        QVERIFY(!controller_->OpenProject(damaged));
        QVERIFY(!Model());
        QCOMPARE(BoxTexts().size(), 1);
        QCOMPARE(TerminalForm, terminal);
        QCOMPARE(terminal->Grid()->RowCount(), 1);
        QCOMPARE(terminal->RowText(0), std::string());
        delete terminal;
    }

    void insertKeyInsertsWhatTheSelectionHolds() {
        tree_->setCurrentItem(Cells()->child(0));
        // On a cell, 601 is enabled and 602 is not; on a table, below, it is the other way round.
        QVERIFY(controller_->IsCommandEnabled(601));
        QVERIFY(!controller_->IsCommandEnabled(602));
        // Insert on cell 1 puts a new cell right after it, at index 1, selects it and shows it in
        // the editor, while the table count stays 1.
        QVERIFY(controller_->HandleKey(Qt::Key_Insert));
        QCOMPARE(Model()->CellCount(), 4);
        QCOMPARE(CellTexts(), ModelCells());
        QCOMPARE(tree_->currentItem(), Cells()->child(1));
        const int inserted = int(Data(Cells()->child(1)));
        QCOMPARE(inserted, int(Model()->GetCell(1)->CellNumber));
        QCOMPARE(ActiveCellForm()->Cell, inserted);
        QCOMPARE(Model()->TableCount(), 1);

        tree_->setCurrentItem(Tables()->child(0));
        QVERIFY(!controller_->IsCommandEnabled(601));
        QVERIFY(controller_->IsCommandEnabled(602));
        QVERIFY(controller_->IsCommandEnabled(603));
        // Insert on a table adds table 2 at the end of the folder and selects it.
        QVERIFY(controller_->HandleKey(Qt::Key_Insert));
        QCOMPARE(Model()->CellCount(), 4);
        QCOMPARE(Model()->TableCount(), 2);
        QCOMPARE(Tables()->childCount(), 2);
        QCOMPARE(tree_->currentItem(), Tables()->child(1));
        QCOMPARE(Data(Tables()->child(1)), TableData(2));

        // The root takes neither.
        tree_->setCurrentItem(tree_->topLevelItem(0));
        // On the root the key is still taken (true), but nothing is inserted.
        QVERIFY(controller_->HandleKey(Qt::Key_Insert));
        QCOMPARE(Model()->CellCount(), 4);
        QCOMPARE(Model()->TableCount(), 2);
    }

    void deletingTheLastCellSelectsTheClosedFolder() {
        tree_->setCurrentItem(Tables()->child(0));
        // Deleting the only table leaves its folder current, with image 0 like a closed folder.
        QVERIFY(controller_->HandleKey(Qt::Key_Delete));
        QCOMPARE(Model()->TableCount(), 0);
        QCOMPARE(Tables()->childCount(), 0);
        QCOMPARE(tree_->currentItem(), Tables());
        QCOMPARE(Image(Tables()), 0);

        // Deletes from the last cell to the first: left = 3 deletes child 2 and leaves 2 cells,
        // and so on until none are left.
        for (int left = 3; left > 0; --left) {
            tree_->setCurrentItem(Cells()->child(left - 1));
            QVERIFY(controller_->IsCommandEnabled(155));
            controller_->HandleKey(Qt::Key_Delete);
            QCOMPARE(Model()->CellCount(), left - 1);
            QCOMPARE(CellTexts(), ModelCells());
        }
        QCOMPARE(tree_->currentItem(), Cells());
        QCOMPARE(Image(Cells()), 0);
        QVERIFY(!controller_->IsCommandEnabled(155));

        // Undo brings a cell back into the tree at its place.
        controller_->DoCommand(150);
        QCOMPARE(CellTexts(), QStringList({"Eins"}));
    }

    void aLongNameIsShownCutAndKeptWhole() {
        // 100000 characters are far more than a label may show.
        const std::string name(100000, 'x');
        QByteArray text = SampleProject();
        text.replace("NAME=Zwei", QByteArray("NAME=") + name.c_str());
        QVERIFY(WriteFile(QDir::current().filePath("long.mtp"), text));
        QVERIFY(controller_->OpenProject(QDir::current().filePath("long.mtp")));
        QTreeWidgetItem* node = Cells()->child(1);
        QVERIFY(node->text(0).size() < 100);
        QVERIFY(node->text(0).startsWith(QStringLiteral("xxxx")));
        // an edit of the label that ends as it is shown renames nothing
        controller_->LabelEdited(node, node->text(0));
        QCOMPARE(Model()->FindCell(2)->Name, name);
    }

    void secondCellOfOneNumberGetsItsOwnNumber() {
        QByteArray text = SampleProject();
        // A second cell with ID 2 is appended, so "Zwilling" duplicates the number of "Zwei".
        const QByteArray twin = "#CELL_START\r\nID=2\r\nNAME=Zwilling\r\n\r\n#BLOCK_START\r\n"
                                "GraphBlock\r\nID=131073\r\n10,10,70,50\r\nTYPE=700\r\n"
                                "#BLOCK_END\r\n#CELL_END\r\n";
        text += twin;
        QVERIFY(WriteFile(QDir::current().filePath("twin.mtp"), text));
        QVERIFY(controller_->OpenProject(QDir::current().filePath("twin.mtp")));
        // Opening gives the duplicate the next free number, 4 (one past the 3 sample cells), and
        // reports it in one box.
        QCOMPARE(BoxTexts(), QStringList{QString::fromUtf8("Programmzelle 2 ist doppelt vorhanden "
                                                           "und erhält die Nummer 4.")});
        QCOMPARE(CellTexts(), QStringList({"Eins", "Zwei", "Drei", "Zwilling"}));
        QCOMPARE(Data(Cells()->child(3)), CellData(4));

        // Renamed in place, the node's own cell takes the name.
        QVERIFY(RenameInPlace(Cells()->child(3), "Vier"));
        // QTRY is used because the typed name is committed only after the editor closes.
        QTRY_COMPARE(ModelCells(), QStringList({"Eins", "Zwei", "Drei", "Vier"}));
        QCOMPARE(CellTexts(), ModelCells());

        // Deleted, it goes alone; undo brings it back with its page.
        QTRY_VERIFY(!tree_->findChild<QLineEdit*>());
        tree_->setCurrentItem(Cells()->child(3));
        // Delete removes cell 4 alone; cell 2, which shared its old number, stays.
        QVERIFY(controller_->HandleKey(Qt::Key_Delete));
        QCOMPARE(ModelCells(), QStringList({"Eins", "Zwei", "Drei"}));
        QCOMPARE(CellTexts(), ModelCells());
        controller_->DoCommand(150);
        QCOMPARE(ModelCells(), QStringList({"Eins", "Zwei", "Drei", "Vier"}));
        QCOMPARE(CellTexts(), ModelCells());
        // The appended block had ID 131073 (0x20001); after the undo it is found as 0x40001, the
        // same low word under the high word 4 the cell now carries.
        QVERIFY(MoltraneGetBlockParam(Model()->Engine, int32_t(0x40001)) != nullptr);

        // Cut takes the cell it deletes.
        tree_->setCurrentItem(Cells()->child(3));
        // Command 152 removes the cell from the tree and puts its text, name included, on the
        // clipboard in CellClipboardFormat.
        controller_->DoCommand(152);
        QCOMPARE(CellTexts(), QStringList({"Eins", "Zwei", "Drei"}));
        QVERIFY(QGuiApplication::clipboard()
                    ->mimeData()
                    ->data(CellClipboardFormat)
                    .contains("NAME=Vier"));
        QVERIFY(BoxTexts().isEmpty());
    }

    void cutAndPasteCellKeepsTheTreeInStep() {
        tree_->setCurrentItem(Cells()->child(1));
        QVERIFY(controller_->IsCommandEnabled(152));
        // Command 152 cuts "Zwei", which leaves two cells.
        controller_->DoCommand(152);
        QCOMPARE(CellTexts(), QStringList({"Eins", "Drei"}));
        tree_->setCurrentItem(Cells()->child(0));
        QVERIFY(controller_->IsCommandEnabled(154));
        // Command 154 on a cell pastes the cut cell back, so there are 3 cells again, in the
        // model's order.
        controller_->DoCommand(154);
        QCOMPARE(Model()->CellCount(), 3);
        QCOMPARE(CellTexts(), ModelCells());
        // On the folder the cell goes to the end.
        tree_->setCurrentItem(Cells());
        // Pasted on the folder itself, the cell is appended and the new last node becomes current.
        controller_->DoCommand(154);
        QCOMPARE(CellTexts(), ModelCells());
        QCOMPARE(tree_->currentItem(), Cells()->child(3));
        // A cell on the clipboard cannot be pasted among the tables.
        tree_->setCurrentItem(Tables());
        QVERIFY(!controller_->IsCommandEnabled(154));
    }

    void renamingInPlaceKeepsTheNode() {
        QTreeWidgetItem* node = Cells()->child(1);
        // The rename keeps the same node object at the same place and records one undo step.
        QVERIFY(RenameInPlace(node, "Zweite"));
        QTRY_COMPARE(Model()->GetCell(1)->Name, std::string("Zweite"));
        QCOMPARE(Cells()->child(1), node);
        QCOMPARE(node->text(0), QStringLiteral("Zweite"));
        QCOMPARE(Model()->UndoCount(), 1);

        // A name taken by another cell is refused with the exclamation sound.
        QTRY_VERIFY(!tree_->findChild<QLineEdit*>());
        // "Drei" belongs to another cell: one exclamation beep, the name stays "Zweite" and the
        // label goes back to it.
        QVERIFY(RenameInPlace(node, "Drei"));
        QTRY_COMPARE(boxes_->Beeps().size(), size_t(1));
        QCOMPARE(Model()->GetCell(1)->Name, std::string("Zweite"));
        QCOMPARE(node->text(0), QStringLiteral("Zweite"));
        QCOMPARE(int(boxes_->Beeps()[0]), int(platform::BeepKind::Exclamation));
        boxes_->Clear();

        // Folders and the root are not renamed.
        QVERIFY(!controller_->CanEditLabel(Cells()));
        QVERIFY(!controller_->CanEditLabel(tree_->topLevelItem(0)));
        QVERIFY(controller_->CanEditLabel(Tables()->child(0)));

        // A rename from elsewhere (undo) reaches the node.
        controller_->DoCommand(150);
        QCOMPARE(node->text(0), QStringLiteral("Zwei"));

        // A pasted name with a line break is refused: the project saves and opens as before.
        QGuiApplication::clipboard()->setText(QStringLiteral("Drei\n#CELL_END"));
        QTRY_VERIFY(!tree_->findChild<QLineEdit*>());
        tree_->editItem(node);
        auto* editor = tree_->findChild<QLineEdit*>();
        QVERIFY(editor);
        editor->selectAll();
        QTest::keyClick(editor, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(editor->text(), QStringLiteral("Drei\n#CELL_END"));
        QTest::keyClick(editor, Qt::Key_Return);
        QTRY_COMPARE(boxes_->Beeps().size(), size_t(1));
        QCOMPARE(Model()->GetCell(1)->Name, std::string("Zwei"));
        QCOMPARE(node->text(0), QStringLiteral("Zwei"));
        boxes_->Clear();
        const QString saved = QDir::current().filePath("umbenannt.mtp");
        Model()->SetFileName(saved);
        QVERIFY(Model()->Save());
        // The sample file is opened first because the model's file name is now the saved file, and
        // opening the file already open changes nothing.
        QVERIFY(controller_->OpenProject(projectFile_));
        QVERIFY(controller_->OpenProject(saved));
        QCOMPARE(CellTexts(), QStringList({"Eins", "Zwei", "Drei"}));
    }

    void tableNotificationsRenameAndRenumber() {
        // Two new tables, 2 and 3, join table 1.
        Model()->NewTable(true);
        Model()->NewTable(true);
        QCOMPARE(Tables()->childCount(), 3);
        // A rename made in the model reaches the label and makes that node current.
        QVERIFY(Model()->RenameTableWithUndo(3, "Letzte"));
        QCOMPARE(Tables()->child(2)->text(0), QStringLiteral("Letzte"));
        QCOMPARE(tree_->currentItem(), Tables()->child(2));
        // Deleting table 1 renumbers the rest, so "Letzte" moves from 3 to 2 and no node answers
        // to TableData(3).
        Model()->DeleteTable(1);
        QCOMPARE(Tables()->childCount(), 2);
        QCOMPARE(Data(Tables()->child(0)), TableData(1));
        QCOMPARE(Data(Tables()->child(1)), TableData(2));
        QCOMPARE(Tables()->child(1)->text(0), QStringLiteral("Letzte"));
        QCOMPARE(controller_->FindNode(TableData(2)), Tables()->child(1));
        QVERIFY(!controller_->FindNode(TableData(3)));
    }

    void breakpointsAndUnknownCodes() {
        tree_->setCurrentItem(Cells()->child(1));
        QVERIFY(controller_->IsCommandEnabled(300));
        // Command 300 toggles the state of the current cell only: state 1 with a red label, then
        // back to 0 on the second use; it is disabled on a folder.
        controller_->DoCommand(300);
        QCOMPARE(State(Cells()->child(1)), 1);
        QCOMPARE(State(Cells()->child(0)), 0);
        QCOMPARE(Cells()->child(1)->foreground(0).color(), QColor(Qt::red));
        controller_->DoCommand(300);
        QCOMPARE(State(Cells()->child(1)), 0);
        tree_->setCurrentItem(Cells());
        QVERIFY(!controller_->IsCommandEnabled(300));

        // Code 2017 passes without a box; unknown code 4711 is reported.
        Model()->NotifyViews(2017, 0);
        QVERIFY(BoxTexts().isEmpty());
        Model()->NotifyViews(4711, 0);
        QCOMPARE(BoxTexts(), QStringList({"UpdateAspekt nicht bearbeitet..."}));
        // The high word 0x1234 is not 0, so the lookup is reported in a box, but the low word 2
        // still finds cell 2.
        QCOMPARE(controller_->FindNode(0x12340002u), Cells()->child(1));
        QCOMPARE(BoxTexts(), QStringList({"HiWord Zellenindex <> 0!"}));
        // There is no table 9, so the lookup fails and is reported instead of opening a window.
        controller_->EditTable(9);
        QCOMPARE(BoxTexts(),
                 QStringList({"Fehler in TProjectController.EditTable: Tabelle nicht gefunden!"}));
    }

    void openCommandOpensTheRightWindow() {
        tree_->setCurrentItem(Tables()->child(0));
        // Command 600 on table 1 opens a table editor for it; EditTable(1) afterwards reuses that
        // window rather than adding a second one.
        controller_->DoCommand(600);
        auto* table = qobject_cast<TTableEditorForm*>(area_->activeSubWindow());
        QVERIFY(table);
        QCOMPARE(table->Table(), Model()->FindTable(1));
        controller_->EditTable(1);
        int tableWindows = 0;
        for (QMdiSubWindow* window : area_->subWindowList())
            tableWindows += qobject_cast<TTableEditorForm*>(window) ? 1 : 0;
        QCOMPARE(tableWindows, 1);

        tree_->setCurrentItem(tree_->topLevelItem(0));
        // Return on the root opens the comment editor.
        controller_->HandleKey(Qt::Key_Return);
        QVERIFY(qobject_cast<TCommentEditForm*>(area_->activeSubWindow()));

        // A second cell reuses the open cell editor.
        tree_->setCurrentItem(Cells()->child(2));
        // created_ stays at 1, so the existing editor switched to cell 3.
        controller_->DoCommand(600);
        QCOMPARE(created_.size(), 1);
        QCOMPARE(ActiveCellForm()->Cell, 3);

        // Selecting the table showed it, which opened its folder.
        tree_->setCurrentItem(Tables());
        QVERIFY(Tables()->isExpanded());
        // On a folder, command 600 toggles it open or closed, and the image follows: 0 when
        // closed, 1 when open.
        controller_->DoCommand(600);
        QVERIFY(!Tables()->isExpanded());
        QCOMPARE(Image(Tables()), 0);
        controller_->DoCommand(600);
        QVERIFY(Tables()->isExpanded());
        QCOMPARE(Image(Tables()), 1);
    }

    void mouseOpensItemsAndThePopup() {
        // The folder is opened first so that the table node is visible and has a rectangle to
        // click.
        controller_->SetExpanded(Tables(), true);
        const QPoint table = tree_->visualItemRect(Tables()->child(0)).center();
        DoubleClick(table);
        auto* form = qobject_cast<TTableEditorForm*>(area_->activeSubWindow());
        QVERIFY(form);
        QCOMPARE(form->Table(), Model()->FindTable(1));

        // A folder is left alone by a double click.
        const bool expanded = Cells()->isExpanded();
        DoubleClick(tree_->visualItemRect(Cells()).center());
        QCOMPARE(Cells()->isExpanded(), expanded);

        // The popup gets an entry so it has something to show.
        popup_->addAction(QStringLiteral("Eintrag"));
        QTest::mouseClick(tree_->viewport(), Qt::RightButton, {},
                          tree_->visualItemRect(Cells()->child(1)).center());
        // A right click makes the node under the cursor current before the popup appears.
        QTRY_VERIFY(popup_->isVisible());
        QCOMPARE(tree_->currentItem(), Cells()->child(1));
        popup_->hide();
    }

    void tableFileReferenceIsChosenAgain() {
        QVERIFY(WriteFile(QDir::current().filePath("a.tab"), "1\r\n2\r\n"));
        QVERIFY(WriteFile(QDir::current().filePath("b.tab"), "3\r\n4\r\n"));
        QString answer = QStringLiteral("a.tab");
        // The file dialog is replaced by a function that returns whatever answer currently holds.
        TConversionTable::dlgOpenTable = [&answer](const QString&, const QString&) {
            return std::optional<QString>(answer);
        };
        tree_->setCurrentItem(Tables());
        // Command 603 on the folder adds table 2 as a reference to the chosen file, shown with
        // image 5.
        controller_->DoCommand(603);
        QCOMPARE(Model()->TableCount(), 2);
        QCOMPARE(Image(Tables()->child(1)), 5);
        const int undo = Model()->UndoCount();

        // The same file again records nothing.
        controller_->DoCommand(600);
        QCOMPARE(Model()->UndoCount(), undo);
        answer = QStringLiteral("b.tab");
        controller_->DoCommand(600);
        TConversionTable::dlgOpenTable = nullptr;
        QCOMPARE(Model()->UndoCount(), undo + 1);
        QVERIFY(QString::fromStdString(Model()->FindTable(2)->ExternFile).endsWith("b.tab"));
        // Undoing that step puts the reference back to a.tab.
        controller_->DoCommand(150);
        QVERIFY(QString::fromStdString(Model()->FindTable(2)->ExternFile).endsWith("a.tab"));
        // No table window is opened for a reference.
        for (QMdiSubWindow* window : area_->subWindowList())
            QVERIFY(!qobject_cast<TTableEditorForm*>(window));
    }

    void currentItemOpensItsCell() {
        FakeCellForm* form = created_.value(0);
        QVERIFY(form);
        form->Notified.clear();
        // (3 << 16) | 1 is 0x30001; the editor moves to cell 3, the high word.
        Model()->SetCurrentItem(int32_t((3u << 16) | 1u));
        QCOMPARE(form->Cell, 3);
        // Twice from the project as a view, once more from the tree after showing the cell.
        QCOMPARE(form->Notified.count(nmCurrentItem), 3);
        // Item 0 leaves the editor on cell 3, but still adds two more notifications, making 5.
        Model()->SetCurrentItem(0);
        QCOMPARE(form->Cell, 3);
        QCOMPARE(form->Notified.count(nmCurrentItem), 5);
    }

    void synchronizingFollowsTheSelection() {
        AutoSynchronize = true;
        // With AutoSynchronize on, changing the selection moves the editor to cell 2; with it off,
        // below, the editor stays on cell 2.
        tree_->setCurrentItem(Cells()->child(1));
        QCOMPARE(created_[0]->Cell, 2);
        AutoSynchronize = false;
        tree_->setCurrentItem(Cells()->child(2));
        QCOMPARE(created_[0]->Cell, 2);
    }

    void aFailingSelectionOrRenameEndsInTheTree() {
        tree_->setCurrentItem(Cells()->child(0));
        tree_->setFocus();
        // the cell window fails to show the cell chosen with a key
        AutoSynchronize = true;
        const auto showCell = CellEditors.ShowCell;
        // Showing the cell now throws; the key still moves the selection, and the exception's text
        // comes out as one box.
        CellEditors.ShowCell = [](TMDIChildForm*, int) {
            throw std::runtime_error("Zelle gescheitert");
        };
        QTest::keyClick(tree_, Qt::Key_Down);
        CellEditors.ShowCell = showCell;
        QCOMPARE(tree_->currentItem(), Cells()->child(1));
        QCOMPARE(BoxTexts(), QStringList{QStringLiteral("Zelle gescheitert")});
        // a window fails as it is told of a name typed in the tree
        created_.value(0)->FailNotified = true;
        tree_->editItem(Cells()->child(1));
        auto* editor = tree_->findChild<QLineEdit*>();
        QVERIFY(editor);
        editor->selectAll();
        QTest::keyClicks(editor, "Zweite");
        QTest::keyClick(editor, Qt::Key_Return);
        // QTRY waits because the rename is committed from the event loop after Return.
        QTRY_COMPARE(boxes_->Boxes().size(), size_t(1));
        created_.value(0)->FailNotified = false;
        QCOMPARE(BoxTexts(), QStringList{QStringLiteral("Anzeige gescheitert")});
    }

    void draggingMovesAndCtrlCopies() {
        QTreeWidgetItem* first = Cells()->child(0);
        QTreeWidgetItem* third = Cells()->child(2);
        PressOn(first);
        std::unique_ptr<QMimeData> mime(DragMime());
        bool accepted = false;
        // Dropping a cell onto itself is refused as a move but accepted as a copy with Ctrl held,
        // which turns on copy mode; onto another cell a plain drag moves, and onto the tables
        // folder it is refused.
        SendDrag(QEvent::DragMove, first, {}, *mime, &accepted);
        QVERIFY(!accepted);
        SendDrag(QEvent::DragMove, first, Qt::ControlModifier, *mime, &accepted);
        QVERIFY(accepted);
        QVERIFY(controller_->CopyMode());
        SendDrag(QEvent::DragMove, third, {}, *mime, &accepted);
        QVERIFY(accepted);
        QVERIFY(!controller_->CopyMode());
        SendDrag(QEvent::DragMove, Tables(), {}, *mime, &accepted);
        QVERIFY(!accepted);

        // Moving "Eins" onto the third cell puts it after "Drei", giving Zwei, Drei, Eins.
        SendDrag(QEvent::Drop, third, {}, *mime, &accepted);
        QVERIFY(accepted);
        QCOMPARE(ModelCells(), QStringList({"Zwei", "Drei", "Eins"}));
        QCOMPARE(CellTexts(), ModelCells());

        PressOn(Cells()->child(0), Qt::ControlModifier);
        SendDrag(QEvent::DragMove, Cells()->child(2), Qt::ControlModifier, *mime, &accepted);
        QVERIFY(controller_->CopyMode());
        // With Ctrl the first cell is copied, so the model grows to 4 cells and the tree shows the
        // same order.
        SendDrag(QEvent::Drop, Cells()->child(2), Qt::ControlModifier, *mime, &accepted);
        QCOMPARE(Model()->CellCount(), 4);
        QCOMPARE(CellTexts(), ModelCells());

        // Another tree's drag is refused.
        QMimeData foreign;
        foreign.setData(TProjectController::DragFormat, "1");
        SendDrag(QEvent::DragMove, Cells()->child(1), {}, foreign, &accepted);
        QVERIFY(!accepted);
    }

    void desktopRestoresSelectionAndFolders() {
        tree_->setCurrentItem(Tables()->child(0));
        controller_->SetExpanded(Tables(), true);
        controller_->SetExpanded(Cells(), false);
        TDesktopWriter writer;
        // The saved desktop holds the project file, the current node and which folders are open.
        controller_->SaveDesktop(writer);

        // An empty project is opened so that LoadDesktop has to reopen the file itself.
        controller_->OpenProject(QString());
        QCOMPARE(Model()->CellCount(), 0);
        TDesktopReader reader(writer.Data());
        // The file, the current table node, the open tables folder and the closed cells folder
        // (image 0) all come back.
        QVERIFY(controller_->LoadDesktop(reader));
        QCOMPARE(Model()->FileName(), projectFile_);
        QCOMPARE(CellTexts(), QStringList({"Eins", "Zwei", "Drei"}));
        QCOMPARE(tree_->currentItem(), Tables()->child(0));
        QVERIFY(Tables()->isExpanded());
        QVERIFY(!Cells()->isExpanded());
        QCOMPARE(Image(Cells()), 0);
    }

    void optionsRoundTripThroughTheRegistry() {
        const QString file = QDir::current().filePath("settings.txt");
        // A file-backed store inside the temporary directory, so nothing outside the test is
        // touched.
        platform::Settings store(file.toStdString());
        {
            TWinRegistry reg(store, QStringLiteral("SOFTWARE\\Test"));
            // Reading from an empty store leaves the options as init set them.
            controller_->ReadOptions(reg);
            QVERIFY(AutoExpandCells && !AutoExpandTables && AutoOpenFirstCell && !AutoSynchronize);
            AutoExpandCells = false;
            AutoSynchronize = true;
            // The changed values are written, then flipped back in memory, so reading them again
            // shows what the store holds; AutoSynchronize is stored as 1.
            controller_->WriteOptions(reg);
            AutoExpandCells = true;
            AutoSynchronize = false;
            QCOMPARE(reg.ReadInteger("ProjectWindow", "AutoSynchronize", -1), 1);
            controller_->ReadOptions(reg);
        }
        // Checked after the block has ended, so the registry object is already gone and the values
        // come from the earlier read.
        QVERIFY(!AutoExpandCells);
        QVERIFY(AutoSynchronize);
        // Rebuilding applies AutoExpandCells = false, so the cells folder comes back closed.
        controller_->RebuildTree();
        QVERIFY(!Cells()->isExpanded());
    }
};

// Runs the private slots in order, calling init before each test and cleanup after it.
QTEST_MAIN(TestProjectController)
#include "tst_tree_projectcontroller.moc"
