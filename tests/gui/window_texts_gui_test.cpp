// Every text the window shows is German: the captions, titles, tabs, menus, actions,
// tool tips and placeholders of the main window, the export dialog, the import dialog
// and the help, walked widget by widget, with a list of English words refused. Names and
// signs that are the same in both languages (VCF, UPGMA, Ha, do, ...) are allowed.
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLibraryInfo>
#include <QTranslator>
#include <QLineEdit>
#include <QMenu>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTextBrowser>
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "genotype_data/workspace.h"
#include "gui/help_window.h"
#include "gui/import_dialog.h"
#include "gui/tform1.h"
#include "gui/tform2.h"
#include "import/import.h"
#include "test_support.h"

namespace {

// English words that no German text of the window holds (compared in lower case).
const std::set<QString> kEnglish = {
    "line",    "lines",  "file",   "files",  "cannot",  "allele", "alleles", "counted", "uncounted", "form2",
    "the",     "of",     "and",    "or",     "is",      "not",    "no",      "with",    "for",       "to",
    "from",    "sample", "samples", "site",  "sites",   "open",   "save",    "exported", "imported", "results",
    "result",  "help",   "close",  "cancel", "missing", "header", "locus code", "he",   "do",        "ha",
    "valid",   "opened", "empty",  "holds",  "read",    "as",     "tree",    "plot",    "settings",  "browse"};
// English phrases refused as they stand.
const QStringList kEnglishPhrases = {"text files", "locus\tcode\tallele", "not valid"};
// Words the same in both languages, or names: allowed as written.
const std::set<QString> kSame = {"VCF", "BCF", "CSV", "TSV", "UPGMA", "NJ", "Ha", "He", "do", "Dj", "SVG", "PDF", "PNG"};

// The English words of a text; empty when it is German.
QStringList EnglishIn(const QString& text) {
    QStringList found;
    for (const QString& phrase : kEnglishPhrases)
        if (text.contains(phrase, Qt::CaseInsensitive)) found << phrase;
    static const QRegularExpression word(QStringLiteral("[\\p{L}\\p{N}]+"));
    for (auto it = word.globalMatch(text); it.hasNext();) {
        const QString w = it.next().captured();
        if (kSame.count(w)) continue;
        if (kEnglish.count(w.toLower())) found << w;
    }
    return found;
}

// Every text a user sees on a widget and everything below it, named by where it stands.
std::vector<std::pair<QString, QString>> Texts(QWidget* root) {
    std::vector<std::pair<QString, QString>> t;
    auto add = [&](const QObject* o, const char* what, const QString& text) {
        if (!text.isEmpty()) t.emplace_back(o->objectName() + QLatin1Char('.') + QLatin1String(what), text);
    };
    QList<QWidget*> widgets = root->findChildren<QWidget*>();
    widgets.prepend(root);
    for (QWidget* w : widgets) {
        add(w, "windowTitle", w->windowTitle());
        add(w, "toolTip", w->toolTip());
        if (auto* l = qobject_cast<QLabel*>(w)) add(l, "text", l->text());
        if (auto* b = qobject_cast<QAbstractButton*>(w)) add(b, "text", b->text());
        if (auto* g = qobject_cast<QGroupBox*>(w)) add(g, "title", g->title());
        if (auto* e = qobject_cast<QLineEdit*>(w)) add(e, "placeholder", e->placeholderText());
        if (auto* m = qobject_cast<QMenu*>(w)) add(m, "title", m->title());
        if (auto* c = qobject_cast<QComboBox*>(w))
            for (int i = 0; i < c->count(); ++i) add(c, "item", c->itemText(i));
        if (auto* tabs = qobject_cast<QTabWidget*>(w))
            for (int i = 0; i < tabs->count(); ++i) add(tabs, "tab", tabs->tabText(i));
        if (auto* browser = qobject_cast<QTextBrowser*>(w)) add(browser, "text", browser->toPlainText());
    }
    QList<QAction*> actions = root->findChildren<QAction*>();
    for (QWidget* w : widgets) actions += w->actions();
    for (QAction* a : actions) {
        add(a, "text", a->text());
        add(a, "toolTip", a->toolTip() == QString(a->text()).remove(QLatin1Char('&')) ? QString() : a->toolTip());
    }
    return t;
}

void ExpectGerman(QWidget* root, std::size_t atLeast) {
    const auto texts = Texts(root);
    EXPECT_GE(texts.size(), atLeast) << "the walk found too few texts";
    for (const auto& [where, text] : texts)
        EXPECT_TRUE(EnglishIn(text).isEmpty())
            << where.toStdString() << ": \"" << text.toStdString() << "\" holds " << EnglishIn(text).join(", ").toStdString();
}

TEST(WindowTexts, TheRefusedWordsAreFound) {
    // The check itself: the texts of the issue are refused, German ones and names pass.
    const QString english[] = {"line 1: not valid UTF-8", "cannot be opened as VCF or BCF", "locus\tcode\tallele",
                               "counted", "Form2", "text files (*.txt)", "the file is empty"};
    for (const QString& e : english) EXPECT_FALSE(EnglishIn(e).isEmpty()) << e.toStdString();
    const QString german[] = {"Zeile 1: kein g\u00fcltiges UTF-8", "Baum (UPGMA)", "Ha und He", "Gen_Abstand_do",
                              "Textdateien (*.txt)", "SVG, PDF oder PNG", "Genetische Differenzierung Dj"};
    for (const QString& g : german) EXPECT_TRUE(EnglishIn(g).isEmpty()) << g.toStdString();
}

TEST(WindowTexts, MainWindowMenusAndPagesAreGerman) {
    TForm1 form;
    form.show();
    QApplication::processEvents();
    ExpectGerman(&form, 60);
}

TEST(WindowTexts, ExportDialogIsGerman) {
    // The save dialog is the toolkit's: its own captions come from the toolkit's German
    // translation, which the program loads at start.
    QTranslator toolkit;
    ASSERT_TRUE(toolkit.load(QStringLiteral("qtbase_de"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)));
    QApplication::installTranslator(&toolkit);
    struct Uninstall {
        QTranslator& t;
        ~Uninstall() { QApplication::removeTranslator(&t); }
    } uninstall{toolkit};
    dv::Workspace ws;
    dv::test::FillTable(ws.StringGrid8, {{"Paar", "Population_i", "Population_j", "Mittelwert"}, {"1", "A", "B", "0.3"}});
    TForm2 form(ws);
    form.show();
    QApplication::processEvents();
    ExpectGerman(&form, 20);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Exportieren"));
    // The save dialog's title and filter, and the warning about cut names.
    auto* save = form.findChild<QWidget*>("SaveDialog1");
    ASSERT_NE(save, nullptr);
    EXPECT_TRUE(EnglishIn(save->windowTitle()).isEmpty()) << save->windowTitle().toStdString();
    const QString warning = CutWarning(TextsCutByExport(ws.StringGrid8));
    EXPECT_FALSE(warning.isEmpty());
    EXPECT_TRUE(EnglishIn(warning).isEmpty()) << warning.toStdString();
}

TEST(WindowTexts, ImportDialogLegendAndHelpAreGerman) {
    ImportDialog dialog;
    dialog.show();
    QApplication::processEvents();
    ExpectGerman(&dialog, 10);

    dv::import::Imported dosage;
    dosage.format = dv::import::SourceFormat::Dosage;
    dosage.legend = {{"snp1", 1, "uncounted"}, {"snp1", 2, "counted"}};
    EXPECT_TRUE(EnglishIn(LegendText(dosage)).isEmpty()) << LegendText(dosage).toStdString();

    HelpWindow help;
    help.show();
    QApplication::processEvents();
    ExpectGerman(&help, 2);
}

TEST(WindowTexts, HelpNamesEveryMenuAndItsItems) {
    TForm1 form;
    const QString help = HelpWindow::text();
    const char* const menus[] = {"Datei1", "Analyse1", "Erweitert1", "Grafik1"};
    for (const char* name : menus) {
        auto* menu = form.findChild<QMenu*>(name);
        ASSERT_NE(menu, nullptr) << name;
        EXPECT_TRUE(help.contains(QStringLiteral("Men\u00fc ") + menu->title().remove(QLatin1Char('&')))) << name;
        // Every item and submenu, the list of files opened last excepted.
        QList<QAction*> items = menu->actions();
        for (QMenu* sub : menu->findChildren<QMenu*>())
            if (sub->objectName() != QLatin1String("Zuletzt1")) items += sub->actions();
        for (QAction* a : items) {
            if (a->isSeparator() || a->parent() == form.findChild<QMenu*>("Zuletzt1")) continue;
            const QString caption = QString(a->text()).remove(QLatin1Char('&'));
            EXPECT_TRUE(help.contains(caption.toHtmlEscaped())) << name << ": " << caption.toStdString();
        }
    }
}

}  // namespace
