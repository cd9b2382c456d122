// Windows of their own placed where the user sees them: whole on the free area of the
// screen, and in front when they are shown.
#include <QApplication>
#include <QListView>
#include <QScreen>
#include <QWidget>
#include <gtest/gtest.h>

#include <optional>

#include "file_dialog_typing.h"
#include "genotype_data/workspace.h"
#include "gui/place_on_screen.h"
#include "gui/tform1.h"

using dialog_typing::WaitFor;

namespace {

// The expected rectangles below are built from this area, which leaves out what the desktop
// reserves, such as a task bar.
QRect FreeArea() { return QGuiApplication::primaryScreen()->availableGeometry(); }

}  // namespace

TEST(PlaceOnScreen, WindowsBeyondTheScreenAreMovedInAndShrunk) {
    const QRect free = FreeArea();
    // The small windows below must fit at their offsets: the widest needs 30 + 200 pixels, the
    // first case 20 + 100 in height.
    ASSERT_GT(free.width(), 300);
    ASSERT_GT(free.height(), 300);
    struct Case {
        const char* what;
        QRect before;  // place (frame's top left) and inner size
        QRect after;
    };
    // Width and height are limited separately, so a window that is only too tall keeps its x.
    // QRect's bottomRight() lies on the last pixel inside, hence the added QPoint(1, 1): on an
    // area of 800 x 600 at 0,0 the second window starts at 749,559 and ends up at 600,500.
    const std::vector<Case> cases = {
        {"fits: stays", QRect(free.topLeft() + QPoint(10, 20), QSize(200, 100)),
         QRect(free.topLeft() + QPoint(10, 20), QSize(200, 100))},
        {"below and right of the screen: moved in",
         QRect(free.bottomRight() - QPoint(50, 40), QSize(200, 100)),
         QRect(free.bottomRight() + QPoint(1, 1) - QPoint(200, 100), QSize(200, 100))},
        {"above and left of the screen: moved in", QRect(free.topLeft() - QPoint(500, 300), QSize(200, 100)),
         QRect(free.topLeft(), QSize(200, 100))},
        {"taller than the screen: as tall as it, at its top",
         QRect(free.topLeft() + QPoint(30, 200), QSize(200, free.height() + 300)),
         QRect(free.topLeft() + QPoint(30, 0), QSize(200, free.height()))},
        {"larger than the screen: fills it", QRect(free.topLeft() + QPoint(30, 20), free.size() * 3),
         free},
    };
    for (const Case& c : cases) {
        QWidget w;
        // The explicit move gives the window a place to keep; the next test covers windows without
        // one.
        w.move(c.before.topLeft());
        w.resize(c.before.size());
        PlaceOnScreen(&w);
        EXPECT_EQ(QRect(w.pos(), w.size()), c.after) << c.what;
    }
}

TEST(PlaceOnScreen, NewWindowsGoOverTheirOwnerOrInTheMiddleWhenTooLarge) {
    const QRect free = FreeArea();
    QWidget owner;
    owner.setGeometry(free.left() + 40, free.top() + 30, 300, 200);
    owner.show();
    // The owner's frame size is known only once the window system has shown it.
    ASSERT_TRUE(WaitFor([&] { return owner.isVisible(); }));
    {
        // Qt::Window makes the child a window of its own despite its parent, so its position is in
        // screen coordinates.
        QWidget child(&owner, Qt::Window);
        child.resize(100, 80);
        PlaceOnScreen(&child);
        // The child is not shown and has no frame yet, so the owner's stands in for it when the
        // two centres are compared.
        const QSize frame = owner.frameGeometry().size() - owner.size();
        EXPECT_EQ(QRect(child.pos(), child.size() + frame).center(), owner.frameGeometry().center());
    }
    {
        QWidget large;  // never shown nor moved, larger than the screen
        large.resize(free.width() + 100, 50);
        PlaceOnScreen(&large);
        // A QRect 50 high has its centre 24 below its top, since (0 + 49) / 2 rounds down; the
        // width shrinks to the free area.
        EXPECT_EQ(QRect(large.pos(), large.size()), QRect(free.left(), free.center().y() - 24, free.width(), 50));
    }
}

TEST(PlaceOnScreen, ShownInFrontIsVisibleOnTheScreenAndActive) {
    const QRect free = FreeArea();
    QWidget main;
    main.setGeometry(free.left() + 20, free.top() + 20, 200, 150);
    main.show();
    main.activateWindow();
    // Declared after its parent, it is destroyed first and leaves the parent's child list, so it
    // is not deleted twice.
    QWidget other(&main, Qt::Window);
    // Starts wholly off the screen and twice too wide, so showing it has to place it too.
    other.move(free.right() + 500, free.top());
    other.resize(free.width() * 2, 100);
    ShowInFront(&other);
    EXPECT_TRUE(other.isVisible());
    EXPECT_TRUE(free.contains(other.frameGeometry())) << other.frameGeometry().x() << "," << other.frameGeometry().y();
    // Activation arrives through events from the window system, so it is waited for.
    EXPECT_TRUE(WaitFor([&] { return QApplication::activeWindow() == &other; }));
}

TEST(PlaceOnScreen, ExtendedResultsWindowOpensInFrontOfTheMainWindow) {
    class Window : public TForm1 {
    protected:
        // A message fails the test and puts its text in the output.
        void showMessage(MessageKind, const QString& text) override { ADD_FAILURE() << text.toStdString(); }
    } f;
    f.show();
    f.activateWindow();
    f.openFile(QStringLiteral(DV_TEST_DATA "/main_window_drei_loci.txt"));
    QAbstractItemModel* m = f.findChild<QListView*>("CheckListBox1")->model();
    m->setData(m->index(m->rowCount() - 1, 0), Qt::Checked, Qt::CheckStateRole);  // "Alle"
    // The main window must be active first, or the later check would not show that the results
    // window came to the front.
    ASSERT_TRUE(WaitFor([&] { return QApplication::activeWindow() == &f; }))
        << (QApplication::activeWindow() ? QApplication::activeWindow()->metaObject()->className() : "none");
    f.UpgmaTree1Click();
    // The click can return before the calculation has ended; the results window is looked at only
    // after that.
    ASSERT_TRUE(WaitFor([&] { return !f.extendedRunning(); }));
    ASSERT_NE(f.extendedWindow(), nullptr);
    EXPECT_TRUE(f.extendedWindow()->isVisible());
    EXPECT_TRUE(WaitFor([&] { return QApplication::activeWindow() == f.extendedWindow(); }));
    EXPECT_TRUE(FreeArea().contains(f.extendedWindow()->frameGeometry()));
    // Shown again by the next result after the user went back to the main window.
    f.activateWindow();
    // Without this wait the last check could pass on the activation left from the first result.
    ASSERT_TRUE(WaitFor([&] { return QApplication::activeWindow() == &f; }));
    f.GameticHeterozygosity1Click();
    ASSERT_TRUE(WaitFor([&] { return !f.extendedRunning(); }));
    EXPECT_TRUE(WaitFor([&] { return QApplication::activeWindow() == f.extendedWindow(); }));
    f.close();
}
