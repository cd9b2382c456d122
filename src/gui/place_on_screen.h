#pragma once
// Windows of their own (plots, "Weitere Ergebnisse", help, dialogs) shown where the user
// sees them: whole on the screen of the main window, and in front of it.
class QWidget;

// Makes the window (its frame included) fit the free area of its screen: smaller where
// it is larger, moved in where it reaches beyond an edge. A window that fits stays as it is.
void PlaceOnScreen(QWidget* window);
// Shows the window placed on the screen, in front of the others and active.
void ShowInFront(QWidget* window);
