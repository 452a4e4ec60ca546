/*
 * Qt Test cases for TMRUFileList. They cover where its slots go in a menu, newest-first order with
 * repeated names merged and the list capped at MaxEntries, captions, opening from a click, storing
 * in settings, path shortening and configuration errors. TMemorySections keeps settings in two
 * maps, so a test can check saved values and edit them by hand. Before every test, init builds a
 * fresh three-item menu with a five-slot list, and cleanup deletes the menu, which owns the list.
 */
#include "framework/mrufilelist.h"
#include "framework/winregistry.h"
#include "platform/qt/dialogs.h"
#include "platform/settings.h"

#include <QMenu>
#include <QTemporaryDir>
#include <QtTest>
#include <map>

namespace {

// Settings held in memory, as the list sees them.
class TMemorySections : public TSettingsSections {
public:
    // Keys are "section/ident", for example "MRUList/Count".
    std::map<QString, QString> strings;
    std::map<QString, int32_t> integers;

    QString ReadString(const QString& section, const QString& ident, const QString& def) override {
        const auto it = strings.find(section + QLatin1Char('/') + ident);
        // A missing key returns the default, as a real store would.
        return it == strings.end() ? def : it->second;
    }
    int32_t ReadInteger(const QString& section, const QString& ident, int32_t def) override {
        const auto it = integers.find(section + QLatin1Char('/') + ident);
        return it == integers.end() ? def : it->second;
    }
    void WriteString(const QString& section, const QString& ident, const QString& value) override {
        strings[section + QLatin1Char('/') + ident] = value;
    }
    void WriteInteger(const QString& section, const QString& ident, int32_t value) override {
        integers[section + QLatin1Char('/') + ident] = value;
    }
};

// Name(3) gives "/home/u/projekt3.mtp".
QString Name(int i) {
    return QStringLiteral("/home/u/projekt%1.mtp").arg(i);
}

} // namespace

class MruFileListTest : public QObject {
    Q_OBJECT

    QMenu* menu = nullptr;
    QAction* print = nullptr;
    QAction* exit = nullptr;
    TMRUFileList* list = nullptr;

    // Item returns null for a slot that does not exist, so every index up to MaxEntries is checked
    // safely and only shown slots are kept.
    QList<QAction*> VisibleSlots() const {
        QList<QAction*> shown;
        for (int i = 0; i < TMRUFileList::MaxEntries; ++i) {
            if (list->Item(i) && list->Item(i)->isVisible())
                shown << list->Item(i);
        }
        return shown;
    }

private slots:
    void init() {
        menu = new QMenu;
        menu->addAction(QStringLiteral("&Öffnen"));
        print = menu->addAction(QStringLiteral("&Drucken"));
        exit = menu->addAction(QStringLiteral("&Beenden"));
        list = new TMRUFileList(menu);
        list->SetMRUItemCount(5);
        list->SetParentMenu(menu);
        list->SetInsertAfter(print);
        list->SetSeparatorBefore(true);
        list->SetHint(QStringLiteral("Diese Datei erneut öffnen"));
        list->Loaded();
    }

    void cleanup() {
        delete menu;
        menu = nullptr;
    }

    void itemsFollowTheInsertionPoint() {
        const QList<QAction*> actions = menu->actions();
        // Three original items, one separator and five slots; the slots sit between "Drucken" and
        // "Beenden".
        QCOMPARE(actions.size(), 3 + 1 + 5);
        QCOMPARE(actions[1], print);
        QVERIFY(actions[2]->isSeparator());
        QCOMPARE(actions[3]->objectName(), QStringLiteral("FileMRUItem0"));
        QCOMPARE(actions[7]->objectName(), QStringLiteral("FileMRUItem4"));
        QCOMPARE(actions[8], exit);
        QCOMPARE(actions[4]->statusTip(), QStringLiteral("Diese Datei erneut öffnen"));
        // Nothing listed yet: no slot and no separator shows.
        QVERIFY(VisibleSlots().isEmpty());
        QVERIFY(!list->Separator()->isVisible());
    }

    // 1, 2 and 3 give 3, 2, 1, and adding 1 again moves it to the front. The upper-case name makes
    // four entries. Adding 4 to 9 would make ten, so the two oldest, 3 and 2, are dropped, leaving
    // 9 down to 4, then the upper-case name, then 1.
    void newestFirstWithoutDuplicatesAtMostEight() {
        for (int i = 1; i <= 3; ++i)
            list->AddFile(Name(i));
        QCOMPARE(list->Names(), (QStringList{Name(3), Name(2), Name(1)}));
        list->AddFile(Name(1));
        QCOMPARE(list->Names(), (QStringList{Name(1), Name(3), Name(2)}));
        // Names differing in letter case are different files here.
        list->AddFile(Name(1).toUpper());
        QCOMPARE(list->Names().size(), 4);

        for (int i = 4; i <= 9; ++i)
            list->AddFile(Name(i));
        QCOMPARE(list->Names().size(), TMRUFileList::MaxEntries);
        QCOMPARE(list->Names().first(), Name(9));
        QVERIFY(!list->Names().contains(Name(2))); // the oldest went

        // Five slots show the five newest, numbered from 1.
        const QList<QAction*> shown = VisibleSlots();
        QCOMPARE(shown.size(), 5);
        QCOMPARE(shown[0]->text(), QStringLiteral("&1 ") + Name(9));
        // Only the five newest names get slots, numbered 1 to 5 with the number as mnemonic.
        QCOMPARE(shown[4]->text(), QStringLiteral("&5 ") + Name(5));
        QVERIFY(list->Separator()->isVisible());

        list->RemoveFile(Name(9));
        // Removing the newest name moves every other name up one slot.
        QCOMPARE(VisibleSlots()[0]->text(), QStringLiteral("&1 ") + Name(8));
    }

    void ampersandShowsAsItself() {
        list->AddFile(QStringLiteral("/daten/Kunz & Co.mtp"));
        // The ampersand is doubled in the menu text so it is not taken as a mnemonic; the icon
        // text shows it single and has no "&" before the number.
        QCOMPARE(list->Item(0)->text(), QStringLiteral("&1 /daten/Kunz && Co.mtp"));
        QCOMPARE(list->Item(0)->iconText(), QStringLiteral("1 /daten/Kunz & Co.mtp"));
    }

    void clickOpensAndRemoves() {
        QStringList opened;
        list->OnOpenFile = [&](const QString& name) { opened << name; };
        list->AddFile(Name(1));
        list->AddFile(Name(2));

        menu->popup(QPoint(10, 10));
        QVERIFY(QTest::qWaitForWindowExposed(menu));
        QAction* second = list->Item(1);
        QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier,
                          menu->actionGeometry(second).center());
        // Slot 2 holds Name(1), the older name. Opening it removes it from the list, leaving one
        // visible slot.
        QCOMPARE(opened, QStringList{Name(1)});
        QCOMPARE(list->Names(), QStringList{Name(2)});
        QCOMPARE(VisibleSlots().size(), 1);
    }

    // An exception from OnOpenFile shows its text in one box, and the entry is still removed.
    void failingOpenStillRemovesTheEntry() {
        platform::DialogRecorder dialogs;
        list->OnOpenFile = [](const QString&) {
            throw EFrameworkError(QStringLiteral("Datei fehlt"));
        };
        list->AddFile(Name(1));
        list->Item(0)->trigger();
        QVERIFY(list->Names().isEmpty());
        QCOMPARE(dialogs.Boxes().size(), size_t(1));
        QCOMPARE(dialogs.Boxes()[0].text, QStringLiteral("Datei fehlt"));
    }

    void settingsRoundTripAndHandEditedCount() {
        TMemorySections reg;
        list->AddFile(Name(1));
        list->AddFile(Name(2));
        list->AddFile(Name(3));
        list->SaveToRegistry(reg);
        // Saved newest first, so File1 holds Name(3) and Count is 3.
        QCOMPARE(reg.integers[QStringLiteral("MRUList/Count")], 3);
        QCOMPARE(reg.strings[QStringLiteral("MRUList/File1")], Name(3));
        for (int i = 4; i <= 8; ++i)
            QCOMPARE(reg.strings[QStringLiteral("MRUList/File%1").arg(i)], QString());

        TMRUFileList other;
        other.LoadFromRegistry(reg);
        QCOMPARE(other.Names(), list->Names());

        // Empty entries are skipped, and no more than eight are read whatever the count says.
        reg.strings[QStringLiteral("MRUList/File2")] = QString();
        for (int i = 4; i <= 20; ++i)
            reg.strings[QStringLiteral("MRUList/File%1").arg(i)] = Name(100 + i);
        reg.integers[QStringLiteral("MRUList/Count")] = 1000000;
        other.LoadFromRegistry(reg);
        // At most eight files are read: File1 is Name(3), the empty File2 is skipped, File3 is
        // Name(1), and File4 to File8 are Name(104) to Name(108), seven names in all.
        QCOMPARE(other.Names().size(), 7);
        QCOMPARE(other.Names()[0], Name(3));
        QCOMPARE(other.Names()[1], Name(1));
        QCOMPARE(other.Names().last(), Name(108));

        reg.integers[QStringLiteral("MRUList/Count")] = -5;
        other.LoadFromRegistry(reg);
        // A negative count loads nothing.
        QVERIFY(other.Names().isEmpty());
    }

    // Goes through a real settings file. The name with Cyrillic letters and a euro sign must come
    // back unchanged.
    void namesOutsideTheCodePageSurviveTheSettingsFile() {
        QTemporaryDir dir;
        const std::string file = dir.filePath(QStringLiteral("settings")).toStdString();
        const QString key = QStringLiteral("SOFTWARE\\Mirelt Electronic\\Tavrissel/plus");
        const QString name = QStringLiteral("/home/u/Prüfung/Жук€.bas");
        list->AddFile(name);
        {
            platform::Settings store(file);
            TWinRegistry reg(store, key);
            list->SaveToRegistry(reg);
        }
        TMRUFileList other;
        {
            platform::Settings store(file);
            TWinRegistry reg(store, key);
            other.LoadFromRegistry(reg);
        }
        QCOMPARE(other.Names(), QStringList{name});

        // as an older version wrote them
        QFile old(QString::fromStdString(file));
        QVERIFY(old.open(QIODevice::WriteOnly | QIODevice::Truncate));
        old.write("[SOFTWARE\\Mirelt Electronic\\Tavrissel/plus\\MRUList]\n"
                  "\"Count\"=integer:1\n"
                  "\"File1\"=\"/home/u/Pr\xC3\xBC"
                  "fung/a.bas\"\n");
        old.close();
        platform::Settings store(file);
        TWinRegistry reg(store, key);
        other.LoadFromRegistry(reg);
        QCOMPARE(other.Names(), QStringList{QStringLiteral("/home/u/Prüfung/a.bas")});
    }

    void shorteningLongPaths() {
        const QString shortName = QStringLiteral("/a/b.mtp");
        // A short path comes back unchanged.
        QCOMPARE(TMRUFileList::ShortenMRUPath(shortName), shortName);
        // One long folder and a short file name: the root, "..." and the last part.
        const QString folder(46, QLatin1Char('x'));
        const QString oneFolder = QStringLiteral("/") + folder + QStringLiteral("/abc.mtp");
        QCOMPARE(oneFolder.size(), 55);
        // A 55-character path keeps the root, "..." and the file name.
        QCOMPARE(TMRUFileList::ShortenMRUPath(oneFolder), QStringLiteral("/.../abc.mtp"));
        // Several folders: the first cut that makes the caption fit.
        const QString deep = QStringLiteral("/home/benutzer/projekte/steuerung/anlage-nord/"
                                            "version-zwei/pumpe.mtp");
        const QString shortened = TMRUFileList::ShortenMRUPath(deep);
        // Leading folders are cut one at a time until the caption fits, so the result keeps the
        // last three folders.
        QCOMPARE(shortened, QStringLiteral("/.../steuerung/anlage-nord/version-zwei/pumpe.mtp"));
        QVERIFY(shortened.size() <= 53);
        // No folder to cut at: the name stays whole.
        const QString flat = QStringLiteral("/") + QString(60, QLatin1Char('y'));
        // With no folder to cut at, the path is not shortened.
        QCOMPARE(TMRUFileList::ShortenMRUPath(flat), flat);
    }

    void removedSlotItemsMoveTheOthersUp() {
        QAction* first = list->Item(0);
        QAction* second = list->Item(1);
        delete first;
        // Deleting a slot's action moves the others up one place; with four left, index 4 gives
        // null.
        QCOMPARE(list->Item(0), second);
        QCOMPARE(list->Item(4), nullptr);
    }

    void configurationErrors() {
        TMRUFileList fresh;
        // 9 is above MaxEntries. Once the count is 3, changing it to 4 throws.
        QVERIFY_THROWS_EXCEPTION(EPropertyError, fresh.SetMRUItemCount(9));
        fresh.SetMRUItemCount(3);
        QVERIFY_THROWS_EXCEPTION(EPropertyError, fresh.SetMRUItemCount(4));
        // Loaded without a parent menu throws.
        QVERIFY_THROWS_EXCEPTION(EPropertyError, fresh.Loaded());
        fresh.SetParentMenu(menu);
        QMenu elsewhere;
        QAction* foreign = elsewhere.addAction(QStringLiteral("x"));
        // An insertion point from another menu is refused.
        QVERIFY_THROWS_EXCEPTION(EPropertyError, fresh.SetInsertAfter(foreign));
        fresh.SetInsertAfter(exit);
        fresh.SetParentMenu(&elsewhere); // the insertion point does not belong there
        // Changing the parent menu drops an insertion point that does not belong to the new menu.
        QCOMPARE(fresh.InsertAfter(), nullptr);
    }
};

QTEST_MAIN(MruFileListTest)
#include "mrufilelist_test.moc"
