/*
 * Builds the help dialog: a read-only HTML view above a single close button. The whole content
 * comes from text(), a constant string without any state, and the constructor hands it to the
 * browser once. The menu names, shortcuts, file format and meanings of results in it are plain
 * words with no link to the code that implements them, so a change to any of those has to be
 * repeated here by hand.
 */
#include "gui/help_window.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QTextBrowser>
#include <QVBoxLayout>

// The constructor only builds the dialog; showing it, modal or not, is left to the caller.
HelpWindow::HelpWindow(QWidget* parent) : QDialog(parent) {
    setObjectName("HilfeFenster");
    setWindowTitle(QStringLiteral("Hilfe"));
    // Reads the title back, so the two cannot differ; the title has to be set first.
    setAccessibleName(windowTitle());
    // Created without a parent, like the button box; the layout below makes both of them children
    // of the dialog, which then deletes them.
    auto* browser = new QTextBrowser;
    browser->setObjectName("HilfeText");
    browser->setAccessibleName(QStringLiteral("Hilfetext"));
    // text() is static, so the same HTML can be had without creating a window. QTextBrowser
    // understands a subset of HTML, and new markup has to stay within it.
    browser->setHtml(text());
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close);
    // Replaces the caption that Qt gives its standard button, which depends on Qt's own
    // translation, so the word is German in any case.
    buttons->button(QDialogButtonBox::Close)->setText(QStringLiteral("Schlie\u00dfen"));
    // The standard Close button has the reject role, so a click arrives as rejected; accepted
    // would not fire. Closing hides the dialog without deleting it, as WA_DeleteOnClose is not set
    // here.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(browser);
    layout->addWidget(buttons);
    // Only the starting size; the user can change it, and the browser scrolls what does not fit.
    resize(620, 560);
}

QString HelpWindow::text() {
    // The sample file in the pre block follows the format listed above it and must be kept in
    // step: "1" and six spaces fill columns 1-7, then "1122 " and "1234" are the fields of the two
    // loci, the last one without its trailing space. The \n sequences are real line breaks there,
    // which pre keeps. For the formulas given further down, two alleles at 0.5 each have the
    // diversity 1 / (0.25 + 0.25) = 2, and frequencies 0.5/0.5 against 0.25/0.75 give do = (0.25 +
    // 0.25) / 2 = 0.25.
    return QStringLiteral(
        "<h3>Dornaveltis</h3>"
        "<p>Populationsgenetik tetraploider Organismen: jedes Individuum tr\u00e4gt an jedem Locus "
        "vier Allelkopien.</p>"
        "<ol><li><b>Datei &gt; Oeffnen</b> (Strg+O): eine Genotypdatei \u00f6ffnen; eine Datei kann auch "
        "auf das Fenster gezogen oder beim Start genannt werden.</li>"
        "<li>Auf der Seite <b>Allgemein</b> die Loci ankreuzen (<b>Alle</b> kreuzt jeden an).</li>"
        "<li>Im Men\u00fc <b>Analyse</b> (Alt+A) eine Berechnung w\u00e4hlen; ihr Gitter kommt nach vorn.</li>"
        "<li><b>Datei &gt; Exportieren</b> (Strg+E): Spalten der Ergebnisse als Textdatei speichern.</li></ol>"
        "<h4>Men\u00fc Datei</h4>"
        "<ul><li><b>Oeffnen</b>: eine Genotypdatei im eigenen Format lesen.</li>"
        "<li><b>Exportieren</b>: Spalten der Ergebnisgitter ausw\u00e4hlen und in eine Textdatei mit Feldern "
        "fester Breite (12 Zeichen, davon h\u00f6chstens 10 Zeichen Text) schreiben. Werden dabei Namen "
        "gek\u00fcrzt, sagt der Dialog vor dem Speichern, welche, und welche danach gleich w\u00e4ren.</li>"
        "<li><b>Importieren...</b>: eine Datei eines anderen Formats lesen: eine SNP-Dosis-Matrix (CSV oder TSV, "
        "je Marker eine Zeile, oder mit <i>eine Zeile je Probe</i> je Probe eine), VCF oder BCF "
        "(auch komprimiert), GenoDive oder SPAGeDi. Das Format wird am Inhalt erkannt und kann unter "
        "<i>Lesen als</i> vorgegeben werden. Eine <i>Populationskarte</i> (je Zeile Probe und Population, "
        "getrennt durch Tabulator oder Komma) teilt die Proben den Populationen zu; ohne sie bilden alle "
        "Proben eine Population, nach der Datei benannt. Danach nennt eine Meldung, was gelesen wurde, "
        "und jede Warnung; <i>Details</i> zeigt die Allel-Legende: f\u00fcr jeden Locus, wof\u00fcr die "
        "Codes 1 bis 9 stehen.</li>"
        "<li><b>Speichern unter...</b>: die importierte Datei als Genotypdatei im eigenen Format speichern "
        "(nur nach einem Import).</li>"
        "<li><b>Ergebnis speichern...</b>: das Gitter der sichtbaren Seite als Tabelle (TSV oder CSV, eine "
        "Zeile je Wert) speichern, den Abstand do auch als Matrix; ebenso \u00fcber das Kontextmen\u00fc "
        "eines Gitters, das auch <b>Kopieren</b> bietet.</li>"
        "<li><b>Zuletzt ge\u00f6ffnet</b>: die zuletzt ge\u00f6ffneten Dateien; <b>Beenden</b> (Strg+Q).</li></ul>"
        "<h4>Men\u00fc Analyse</h4>"
        "<ul><li><b>Gen_Struktur</b>: <b>allelische_Struktur</b> und <b>genotypische_Struktur</b>.</li>"
        "<li><b>Gen_Variation_intra</b>: <b>Diversit\u00e4t</b> und <b>Heterozygotie</b> (Ha und He).</li>"
        "<li><b>Gen_Variation_inter</b>: <b>Gen_Abstand_do</b> und <b>Gen_Differenzierung_Dj</b>.</li></ul>"
        "<p>Jede Berechnung gilt den angekreuzten Loci; was die Ergebnisse bedeuten, steht unten.</p>"
        "<h4>Men\u00fc Erweitert</h4>"
        "<p>Diese Berechnungen laufen neben dem Fenster, mit Fortschrittsanzeige und <i>Abbrechen</i>; ihre "
        "Ergebnisse erscheinen im Fenster <b>Weitere Ergebnisse</b>.</p>"
        "<ul><li><b>Gesamtdifferenzierung</b>: die Differenzierung \u03b4 aller Populationen zusammen, mit den "
        "Gewichten <i>gleich</i> oder nach der <i>Gr\u00f6\u00dfe</i> der Populationen.</li>"
        "<li><b>Baum (UPGMA)</b> und <b>Baum (NJ)</b>: ein Baum der Populationen aus den mittleren Abst\u00e4nden "
        "do, als Newick-Text.</li>"
        "<li><b>Bootstrap...</b>: Vertrauensbereiche von Dj, \u03b4 und do aus Wiederholungen \u00fcber die "
        "Loci, mit Startwert des Zufallsgenerators; dazu die Unterst\u00fctzung der Zweige des Baums.</li>"
        "<li><b>Permutationstest...</b>: ob Dj und \u03b4 gr\u00f6\u00dfer sind als bei zuf\u00e4lliger "
        "Zuordnung der Proben zu den Populationen.</li>"
        "<li><b>Gametische Heterozygotie</b>: die Heterozygotie der Gameten je Population und Locus.</li></ul>"
        "<h4>Men\u00fc Grafik</h4>"
        "<p>Jede Grafik zeigt ein Ergebnis, sobald es berechnet ist, in einem eigenen Fenster; ihr Men\u00fc "
        "<b>Grafik</b> vergr\u00f6\u00dfert, verkleinert und speichert sie (<b>Grafik speichern...</b>: SVG, "
        "PDF oder PNG).</p>"
        "<ul><li><b>Abstands-Heatmap</b>: die Matrix der mittleren Abst\u00e4nde do, farbig.</li>"
        "<li><b>Baum (UPGMA)</b>, <b>Baum (NJ)</b>: der Baum der Populationen, ma\u00dfstabsgetreu; "
        "<b>Bootstrap-Unterst\u00fctzung...</b> schreibt die Unterst\u00fctzung an die Zweige.</li>"
        "<li><b>Differenzierungsdiagramm</b>: Dj jeder Population als Kreissektor und Balken, mit \u03b4.</li>"
        "<li><b>Allelh\u00e4ufigkeiten</b>: die Allelfrequenzen jeder Population an einem Locus, gestapelt.</li>"
        "<li><b>Heterozygotie-Diagramm</b>: Ha und He jeder Population als Balken.</li></ul>"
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
        "<p>Alt+D Datei, Alt+A Analyse, Alt+E Erweitert, Alt+G Grafik, F10 Men\u00fcleiste, Strg+O \u00d6ffnen, Strg+E Exportieren, "
        "Strg+Q Beenden, F1 diese Hilfe; Tab springt von einem Gitter zum n\u00e4chsten Element.</p>");
}
