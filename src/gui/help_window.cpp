#include "gui/help_window.h"

#include <QDialogButtonBox>
#include <QTextBrowser>
#include <QVBoxLayout>

HelpWindow::HelpWindow(QWidget* parent) : QDialog(parent) {
    setObjectName("HilfeFenster");
    setWindowTitle(QStringLiteral("Hilfe"));
    setAccessibleName(windowTitle());
    auto* browser = new QTextBrowser;
    browser->setObjectName("HilfeText");
    browser->setAccessibleName(QStringLiteral("Hilfetext"));
    browser->setHtml(text());
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(browser);
    layout->addWidget(buttons);
    resize(620, 560);
}

QString HelpWindow::text() {
    return QStringLiteral(
        "<h3>Dornaveltis</h3>"
        "<p>Populationsgenetik tetraploider Organismen: jedes Individuum tr\u00e4gt an jedem Locus "
        "vier Allelkopien.</p>"
        "<ol><li><b>Datei &gt; Oeffnen</b> (Strg+O): eine Genotypdatei \u00f6ffnen; eine Datei kann auch "
        "auf das Fenster gezogen oder beim Start genannt werden.</li>"
        "<li>Auf der Seite <b>Allgemein</b> die Loci ankreuzen (<b>Alle</b> kreuzt jeden an).</li>"
        "<li>Im Men\u00fc <b>Analyse</b> (Alt+A) eine Berechnung w\u00e4hlen; ihr Gitter kommt nach vorn.</li>"
        "<li><b>Datei &gt; Exportieren</b> (Strg+E): Spalten der Ergebnisse als Textdatei speichern.</li></ol>"
        "<h4>Die Genotypdatei</h4>"
        "<p>Textdatei (Windows-1252), Zeilen enden mit CR LF:</p>"
        "<ul><li>Zeile 1: genau das Wort <tt>Dornaveltis</tt></li>"
        "<li>Zeile 2: ein Titel</li>"
        "<li>Zeile 3: die Anzahl n der Loci</li>"
        "<li>dann n Zeilen mit je einem Locusnamen</li>"
        "<li>dann der Name der ersten Population und ihre Proben: die Probennummer in den Spalten 1-7, "
        "danach je Locus ein Feld von 5 Zeichen mit dem Genotyp: vier Ziffern, eine je Allelkopie, "
        "<tt>xxxx</tt> f\u00fcr einen fehlenden Genotyp</li>"
        "<li>eine Zeile, die nicht mit einer Ziffer 1-9 beginnt, nennt die n\u00e4chste Population</li></ul>"
        "<pre>Dornaveltis\nBeispiel\n2\nLocus-A\nLocus-B\nNord\n1      1122 1234\n2      1111 xxxx\n"
        "Sued\n3      2233 1234</pre>"
        "<h4>Die Ergebnisse</h4>"
        "<ul><li><b>Allelische Struktur</b>: absolute und relative H\u00e4ufigkeit jedes Allels je "
        "Population und Locus.</li>"
        "<li><b>Genotypische Struktur</b>: dasselbe f\u00fcr jeden Genotyp.</li>"
        "<li><b>Diversit\u00e4t</b>: der Kehrwert der Summe der quadrierten Allelfrequenzen; je Population "
        "das harmonische Mittel \u00fcber die Loci.</li>"
        "<li><b>Ha</b>, beobachtete Heterozygotie: der Anteil heterozygoter Genotypen.</li>"
        "<li><b>He</b>, erwartete Heterozygotie: aus den Allelfrequenzen erwartet.</li>"
        "<li><b>do</b>, genetischer Abstand zweier Populationen: die halbe Summe der Betr\u00e4ge der "
        "Differenzen ihrer Allelfrequenzen, zwischen 0 (gleich) und 1 (kein Allel gemeinsam).</li>"
        "<li><b>Dj</b>, genetische Differenzierung: der Abstand einer Population zu allen \u00fcbrigen "
        "zusammen, zwischen 0 und 1.</li></ul>"
        "<p>Der Wert <b>-1</b> bedeutet: keine Daten zum Berechnen. Die Anzahl der Dezimalstellen "
        "(Anzahl_Dezimale) gilt f\u00fcr die danach berechneten Ergebnisse.</p>"
        "<h4>Tastatur</h4>"
        "<p>Alt+D Datei, Alt+A Analyse, F10 Men\u00fcleiste, Strg+O \u00d6ffnen, Strg+E Exportieren, "
        "Strg+Q Beenden, F1 diese Hilfe; Tab springt von einem Gitter zum n\u00e4chsten Element.</p>");
}
