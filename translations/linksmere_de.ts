<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>Boxes</name>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Confirm</source>
        <translation>Bestätigen</translation>
    </message>
    <message>
        <source>&amp;Yes</source>
        <translation>&amp;Ja</translation>
    </message>
    <message>
        <source>&amp;No</source>
        <translation>&amp;Nein</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Fehler</translation>
    </message>
    <message>
        <source>Not enough memory</source>
        <translation>Nicht genug Arbeitsspeicher</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
</context>
<context>
    <name>CommandLine</name>
    <message>
        <source>Linksmere keeps golfers&apos; rounds and courses and works out each golfer&apos;s handicap index.</source>
        <translation>Linksmere führt die Runden und Plätze von Golfern und berechnet den Handicap Index jedes Golfers.</translation>
    </message>
    <message>
        <source>Displays this help and exits.</source>
        <translation>Zeigt diese Hilfe an und beendet das Programm.</translation>
    </message>
    <message>
        <source>Displays the version and exits.</source>
        <translation>Zeigt die Version an und beendet das Programm.</translation>
    </message>
    <message>
        <source>Try &apos;%1 --help&apos; for the options.
</source>
        <translation>Die Optionen zeigt &apos;%1 --help&apos;.
</translation>
    </message>
    <message>
        <source>Unexpected argument &apos;%1&apos;.</source>
        <translation>Unerwartetes Argument &apos;%1&apos;.</translation>
    </message>
</context>
<context>
    <name>Data</name>
    <message>
        <source>it is the lock file of Linksmere&apos;s data files</source>
        <translation>sie ist die Sperrdatei der Datendateien von Linksmere</translation>
    </message>
    <message>
        <source>Not a regular file</source>
        <translation>Keine reguläre Datei</translation>
    </message>
    <message>
        <source>it is one of Linksmere&apos;s own data files</source>
        <translation>sie ist eine der eigenen Datendateien von Linksmere</translation>
    </message>
    <message>
        <source>The file could not be written</source>
        <translation>Die Datei konnte nicht geschrieben werden</translation>
    </message>
    <message>
        <source>the file kept changing while it was saved</source>
        <translation>die Datei änderte sich ständig, während sie gespeichert wurde</translation>
    </message>
    <message>
        <source>The file kept changing while it was read</source>
        <translation>Die Datei änderte sich ständig, während sie gelesen wurde</translation>
    </message>
    <message>
        <source>Unable to read %1: %2</source>
        <translation>%1 kann nicht gelesen werden: %2</translation>
    </message>
    <message>
        <source>Unable to write to %1</source>
        <translation>In %1 kann nicht geschrieben werden</translation>
    </message>
    <message>
        <source>another program is changing it</source>
        <translation>ein anderes Programm ändert sie gerade</translation>
    </message>
    <message>
        <source>a name or value holds a line break</source>
        <translation>ein Name oder Wert enthält einen Zeilenumbruch</translation>
    </message>
    <message>
        <source>The file has no header row naming the columns Player, Date, Course and Score.</source>
        <translation>Die Datei hat keine Kopfzeile, die die Spalten Player, Date, Course und Score nennt.</translation>
    </message>
    <message>
        <source>a field is missing</source>
        <translation>ein Feld fehlt</translation>
    </message>
    <message>
        <source>the date %1 is no date of the form yyyy-mm-dd</source>
        <translation>das Datum %1 hat nicht die Form yyyy-mm-dd</translation>
    </message>
    <message>
        <source>the score %1 is not a number from 1 to 300</source>
        <translation>der Score %1 ist keine Zahl von 1 bis 300</translation>
    </message>
    <message>
        <source>a name holds a line break</source>
        <translation>ein Name enthält einen Zeilenumbruch</translation>
    </message>
    <message>
        <source>Players to create: %1</source>
        <translation>Neu anzulegende Spieler: %1</translation>
    </message>
    <message>
        <source>Rounds to add: %1</source>
        <translation>Hinzuzufügende Runden: %1</translation>
    </message>
    <message>
        <source> (%1 on a course not in the course list)</source>
        <translation> (%1 auf einem Platz, der nicht in der Platzliste steht)</translation>
    </message>
    <message>
        <source>Rounds already in the record, to skip: %1</source>
        <translation>Bereits erfasste Runden, die übersprungen werden: %1</translation>
    </message>
    <message>
        <source>Rows that cannot be imported: %1</source>
        <translation>Zeilen, die nicht importiert werden können: %1</translation>
    </message>
    <message>
        <source>    line %1: %2</source>
        <translation>    Zeile %1: %2</translation>
    </message>
    <message>
        <source>    and %1 more</source>
        <translation>    und %1 weitere</translation>
    </message>
</context>
<context>
    <name>Export</name>
    <message>
        <source>Export Rounds as CSV</source>
        <translation>Runden als CSV exportieren</translation>
    </message>
    <message>
        <source>CSV files (*.csv);;All files (*)</source>
        <translation>CSV-Dateien (*.csv);;Alle Dateien (*)</translation>
    </message>
    <message>
        <source>Import Rounds from CSV</source>
        <translation>Runden aus CSV importieren</translation>
    </message>
    <message>
        <source>Nothing to import from %1.

%2</source>
        <translation>Aus %1 gibt es nichts zu importieren.

%2</translation>
    </message>
    <message>
        <source>Import Rounds from %1:

%2

Import these rounds?</source>
        <translation>Runden aus %1 importieren:

%2

Diese Runden importieren?</translation>
    </message>
    <message>
        <source>Importing rounds...</source>
        <translation>Runden werden importiert...</translation>
    </message>
    <message>
        <source>Exporting rounds...</source>
        <translation>Runden werden exportiert...</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>the file is too large</source>
        <translation>die Datei ist zu groß</translation>
    </message>
</context>
<context>
    <name>Linksmere::TAboutForm</name>
    <message>
        <source>About Linksmere</source>
        <translation>Über Linksmere</translation>
    </message>
    <message>
        <source>Version %1</source>
        <translation>Version %1</translation>
    </message>
    <message>
        <source>Quillmoor Software
Licence: GNU General Public License, version 3 or later</source>
        <translation>Quillmoor Software
Lizenz: GNU General Public License, Version 3 oder neuer</translation>
    </message>
    <message>
        <source>The data files are in this folder:</source>
        <translation>Die Datendateien liegen in diesem Ordner:</translation>
    </message>
    <message>
        <source>Players.ini: the players and their last twenty rounds
Courses.ini: the courses with their ratings and slopes
History.ini: the rounds that left the twenty slots</source>
        <translation>Players.ini: die Spieler und ihre letzten zwanzig Runden
Courses.ini: die Plätze mit Course Rating und Slope Rating
History.ini: die Runden, die nicht mehr unter den zwanzig sind</translation>
    </message>
    <message>
        <source>&amp;OK</source>
        <translation>&amp;OK</translation>
    </message>
    <message>
        <source>The folder %1 could not be opened.</source>
        <translation>Der Ordner %1 konnte nicht geöffnet werden.</translation>
    </message>
</context>
<context>
    <name>Linksmere::TCourseForm</name>
    <message>
        <source>Name</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>Slope</source>
        <translation>Slope</translation>
    </message>
    <message>
        <source>Rating</source>
        <translation>CR</translation>
    </message>
    <message>
        <source>Par</source>
        <translation>Par</translation>
    </message>
    <message>
        <source>Golf Courses</source>
        <translation>Golfplätze</translation>
    </message>
    <message>
        <source>Courses</source>
        <translation>Plätze</translation>
    </message>
    <message>
        <source>Deleting is permanent, continue?

Note: Any rounds using this course will become invalid!</source>
        <translation>Das Löschen ist endgültig, fortfahren?

Hinweis: Alle Runden auf diesem Platz werden ungültig!</translation>
    </message>
    <message>
        <source>&amp;New...</source>
        <translation>&amp;Neu...</translation>
    </message>
    <message>
        <source>&amp;Del...</source>
        <translation>&amp;Löschen...</translation>
    </message>
    <message>
        <source>&amp;OK</source>
        <translation>&amp;OK</translation>
    </message>
</context>
<context>
    <name>Linksmere::TMainForm</name>
    <message>
        <source>The Current Player has a round that refers to a course that doesn&apos;t exist (%1).

Delete the round, or add the course, to get valid results.</source>
        <translation>Der aktuelle Spieler hat eine Runde auf einem Platz, den es nicht gibt (%1).

Löschen Sie die Runde oder legen Sie den Platz an, um gültige Ergebnisse zu erhalten.</translation>
    </message>
    <message>
        <source>Quillmoor Software&apos;s Linksmere</source>
        <translation>Linksmere von Quillmoor Software</translation>
    </message>
    <message>
        <source>Players</source>
        <translation>Spieler</translation>
    </message>
    <message>
        <source>&lt;No Player&gt;</source>
        <translation>&lt;Kein Spieler&gt;</translation>
    </message>
    <message>
        <source>Rounds</source>
        <translation>Runden</translation>
    </message>
    <message>
        <source>Handicap</source>
        <translation>Handicap</translation>
    </message>
    <message>
        <source>New Round</source>
        <translation>Neue Runde</translation>
    </message>
    <message>
        <source>Delete Round</source>
        <translation>Runde löschen</translation>
    </message>
    <message>
        <source>&amp;New...</source>
        <translation>&amp;Neu...</translation>
    </message>
    <message>
        <source>New Player</source>
        <translation>Neuer Spieler</translation>
    </message>
    <message>
        <source>&amp;Delete...</source>
        <translation>&amp;Löschen...</translation>
    </message>
    <message>
        <source>Delete Player</source>
        <translation>Spieler löschen</translation>
    </message>
    <message>
        <source>&amp;Print</source>
        <translation>Druc&amp;ken</translation>
    </message>
    <message>
        <source>&amp;Notes</source>
        <translation>H&amp;inweise</translation>
    </message>
    <message>
        <source>E&amp;xit</source>
        <translation>&amp;Beenden</translation>
    </message>
    <message>
        <source>Date (YMD)</source>
        <translation>Datum (JMT)</translation>
    </message>
    <message>
        <source>Course</source>
        <translation>Platz</translation>
    </message>
    <message>
        <source>Score</source>
        <translation>Score</translation>
    </message>
    <message>
        <source>Rating</source>
        <translation>CR</translation>
    </message>
    <message>
        <source>Slope</source>
        <translation>Slope</translation>
    </message>
    <message>
        <source>Diff.</source>
        <translation>Diff.</translation>
    </message>
    <message>
        <source>Not enough rounds (5 minimum)</source>
        <translation>Zu wenige Runden (mindestens 5)</translation>
    </message>
    <message>
        <source>Number of Scores Used: %1</source>
        <translation>Anzahl gewerteter Scores: %1</translation>
    </message>
    <message>
        <source>Average: %1</source>
        <translation>Durchschnitt: %1</translation>
    </message>
    <message>
        <source>USGA Handicap: %1</source>
        <translation>USGA-Handicap: %1</translation>
    </message>
    <message>
        <source>WHS Index: %1</source>
        <translation>WHS-Index: %1</translation>
    </message>
    <message>
        <source>Enter New Player</source>
        <translation>Neuen Spieler anlegen</translation>
    </message>
    <message>
        <source>Player Name</source>
        <translation>Name des Spielers</translation>
    </message>
    <message>
        <source>Deleting is permanent, continue?</source>
        <translation>Das Löschen ist endgültig, fortfahren?</translation>
    </message>
    <message>
        <source>Are you sure you wish to delete the selected round?

Your should not need to do this, old rounds are deleted automatically</source>
        <translation>Möchten Sie die ausgewählte Runde wirklich löschen?

Das sollte nicht nötig sein, alte Runden werden automatisch gelöscht</translation>
    </message>
    <message>
        <source>Ne&amp;w...</source>
        <translation>Ne&amp;u...</translation>
    </message>
    <message>
        <source>De&amp;lete...</source>
        <translation>Lösch&amp;en...</translation>
    </message>
    <message>
        <source>&amp;Courses...</source>
        <translation>&amp;Plätze...</translation>
    </message>
    <message>
        <source>Handicap &amp;Trend...</source>
        <translation>Handicap-&amp;Verlauf...</translation>
    </message>
    <message>
        <source>&amp;Export Rounds as CSV...</source>
        <translation>Runden als CSV &amp;exportieren...</translation>
    </message>
    <message>
        <source>&amp;Import Rounds from CSV...</source>
        <translation>Runden aus CSV &amp;importieren...</translation>
    </message>
    <message>
        <source>&amp;Print...</source>
        <translation>&amp;Drucken...</translation>
    </message>
    <message>
        <source>&amp;New Player...</source>
        <translation>&amp;Neuer Spieler...</translation>
    </message>
    <message>
        <source>&amp;Delete Player...</source>
        <translation>Spieler &amp;löschen...</translation>
    </message>
    <message>
        <source>&amp;New Round...</source>
        <translation>&amp;Neue Runde...</translation>
    </message>
    <message>
        <source>&amp;Delete Round...</source>
        <translation>Runde &amp;löschen...</translation>
    </message>
    <message>
        <source>&amp;About Linksmere</source>
        <translation>Ü&amp;ber Linksmere</translation>
    </message>
    <message>
        <source>&amp;File</source>
        <translation>&amp;Datei</translation>
    </message>
    <message>
        <source>Pl&amp;ayer</source>
        <translation>&amp;Spieler</translation>
    </message>
    <message>
        <source>&amp;Round</source>
        <translation>&amp;Runde</translation>
    </message>
    <message>
        <source>Co&amp;urses</source>
        <translation>Plät&amp;ze</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation>&amp;Hilfe</translation>
    </message>
</context>
<context>
    <name>Linksmere::TNewCourseForm</name>
    <message>
        <source>Invalid Number enterred</source>
        <translation>Ungültige Zahl eingegeben</translation>
    </message>
    <message>
        <source>New Course</source>
        <translation>Neuer Platz</translation>
    </message>
    <message>
        <source>Course Name</source>
        <translation>Platzname</translation>
    </message>
    <message>
        <source>Course Rating</source>
        <translation>Course Rating</translation>
    </message>
    <message>
        <source>Course Slope</source>
        <translation>Slope Rating</translation>
    </message>
    <message>
        <source>(72.0)</source>
        <translation>(72,0)</translation>
    </message>
    <message>
        <source>(113)</source>
        <translation>(113)</translation>
    </message>
    <message>
        <source>Par</source>
        <translation>Par</translation>
    </message>
    <message>
        <source>(72, optional)</source>
        <translation>(72, optional)</translation>
    </message>
    <message>
        <source>&amp;OK</source>
        <translation>&amp;OK</translation>
    </message>
    <message>
        <source>&amp;Cancel</source>
        <translation>&amp;Abbrechen</translation>
    </message>
</context>
<context>
    <name>Linksmere::TNewRoundForm</name>
    <message>
        <source>New Round</source>
        <translation>Neue Runde</translation>
    </message>
    <message>
        <source>Course</source>
        <translation>Platz</translation>
    </message>
    <message>
        <source>Round Date</source>
        <translation>Datum</translation>
    </message>
    <message>
        <source>Round Score</source>
        <translation>Score</translation>
    </message>
    <message>
        <source>&amp;OK</source>
        <translation>&amp;OK</translation>
    </message>
    <message>
        <source>&amp;Cancel</source>
        <translation>&amp;Abbrechen</translation>
    </message>
    <message>
        <source>Invalid Date</source>
        <translation>Ungültiges Datum</translation>
    </message>
</context>
<context>
    <name>Linksmere::TNotesForm</name>
    <message>
        <source>Quillmoor Software&apos;s Linksmere

Linksmere keeps a roster of golfers, the last twenty rounds of each golfer
and the courses they play. From these it works out every round&apos;s handicap
differential and each golfer&apos;s Handicap Index, and it prints a one-page
handicap report. Program and notes by Quillmoor Software.

Notes, Hints:
To Backup your data, save these two files:
    Courses.ini
    Players.ini
Adding Courses:
There is no provision for renaming golf courses.  When you add a course, make 
sure you name it accurately.
Deleting Courses:
If you delete a course, and a player is using it, the data fields will show up 
as blanks on the rounds grid.
9 Hole Rounds:
This software program has no provisions for tournament scores or 9 hole 
rounds.

USGA HANDICAP FORMULA (From the USGA Handicap Manual, Section 10)

Handicap Index: a player&apos;s Handicap Index is 96 percent of the average of the
best handicap differentials among the player&apos;s recent scores.

Handicap differential: every score is turned into a handicap differential.
Subtract the USGA Course Rating from the adjusted gross score, multiply the
difference by 113 (the Slope Rating of a course of standard difficulty) and
divide by the USGA Slope Rating of the tees played. Round the result to the
nearest tenth.

    Handicap Differential = (Adjusted Gross Score - USGA Course Rating)
                            x 113 / USGA Slope Rating

Example, a score above the Course Rating: an adjusted gross score of 95 on a
course with a USGA Course Rating of 71.5 and a USGA Slope Rating of 125 gives
    (95 - 71.5) x 113 / 125 = 21.244, rounded to 21.2

Example, a score below the Course Rating: an adjusted gross score of 69 on the
same course gives
    (69 - 71.5) x 113 / 125 = -2.26, rounded to -2.3

Number of differentials used: when a player has twenty or more acceptable
scores, the ten best (lowest) differentials of the most recent twenty scores
are used. With fewer than twenty scores the number used follows the table
below. No Handicap Index is issued for fewer than five scores.

    Acceptable scores     Differentials used
    -----------------     ------------------
      0 to 4              none (no Handicap Index)
      5 or 6              lowest 1
      7 or 8              lowest 2
      9 or 10             lowest 3
     11 or 12             lowest 4
     13 or 14             lowest 5
     15 or 16             lowest 6
     17                   lowest 7
     18                   lowest 8
     19                   lowest 9
     20                   lowest 10

Procedure:
    1. Take the lowest differentials, as many as the table gives.
    2. Average them: add them up and divide by the number used.
    3. Multiply the average by .96 (96 percent).
    4. Delete all digits after the tenths digit; do not round. The result is
       the Handicap Index.

Example with eleven scores: the table calls for the lowest four
differentials. Say those four add up to 103.5.
    Average:           103.5 / 4 = 25.875
    Times .96:         25.875 x .96 = 24.84
    Handicap Index:    24.8 (the digits after the tenths are deleted)

Bonus for Excellence: the index is 96 percent of the average, not all of it.
The 4 percent taken off grows with the average, so the gap between a low and
a high index narrows a little and the better player gives fewer strokes in a
match. This small edge for the better player is the &quot;Bonus for Excellence&quot;:
it rewards consistent good play.</source>
        <translation>Linksmere von Quillmoor Software

Linksmere führt eine Liste von Golfern, die letzten zwanzig Runden jedes
Golfers und die Plätze, auf denen sie spielen. Daraus berechnet es für jede
Runde das Handicap Differential und für jeden Golfer den Handicap Index, und
es druckt einen einseitigen Handicap-Bericht. Programm und Hinweise von
Quillmoor Software.

Hinweise, Tipps:
Um Ihre Daten zu sichern, speichern Sie diese beiden Dateien:
    Courses.ini
    Players.ini
Plätze anlegen:
Golfplätze lassen sich nicht umbenennen. Wenn Sie einen Platz anlegen, achten 
Sie darauf, ihn genau zu benennen.
Plätze löschen:
Wenn Sie einen Platz löschen, auf dem ein Spieler Runden hat, erscheinen deren 
Felder im Rundenraster leer.
9-Loch-Runden:
Dieses Programm sieht weder Turnierergebnisse noch 9-Loch-Runden vor.

USGA-HANDICAP-FORMEL (aus dem USGA Handicap Manual, Abschnitt 10)

Handicap Index: Der Handicap Index eines Spielers beträgt 96 Prozent des
Durchschnitts der besten Handicap Differentials seiner letzten Scores.

Handicap Differential: Jeder Score wird in ein Handicap Differential
umgerechnet. Ziehen Sie das USGA Course Rating vom bereinigten Bruttoergebnis
ab, multiplizieren Sie die Differenz mit 113 (dem Slope Rating eines Platzes
normaler Schwierigkeit) und teilen Sie durch das USGA Slope Rating der
gespielten Abschläge. Runden Sie das Ergebnis auf das nächste Zehntel.

    Handicap Differential = (bereinigtes Bruttoergebnis - USGA Course Rating)
                            x 113 / USGA Slope Rating

Beispiel, ein Score über dem Course Rating: Ein bereinigtes Bruttoergebnis
von 95 auf einem Platz mit einem USGA Course Rating von 71,5 und einem USGA
Slope Rating von 125 ergibt
    (95 - 71,5) x 113 / 125 = 21,244, gerundet 21,2

Beispiel, ein Score unter dem Course Rating: Ein bereinigtes Bruttoergebnis
von 69 auf demselben Platz ergibt
    (69 - 71,5) x 113 / 125 = -2,26, gerundet -2,3

Anzahl der verwendeten Differentials: Hat ein Spieler zwanzig oder mehr
anerkannte Scores, werden die zehn besten (niedrigsten) Differentials der
letzten zwanzig Scores verwendet. Bei weniger als zwanzig Scores richtet sich
die Anzahl nach der Tabelle unten. Unter fünf Scores wird kein Handicap Index
vergeben.

    Anerkannte Scores     Verwendete Differentials
    -----------------     ------------------------
      0 bis 4             keine (kein Handicap Index)
      5 oder 6            das niedrigste
      7 oder 8            die 2 niedrigsten
      9 oder 10           die 3 niedrigsten
     11 oder 12           die 4 niedrigsten
     13 oder 14           die 5 niedrigsten
     15 oder 16           die 6 niedrigsten
     17                   die 7 niedrigsten
     18                   die 8 niedrigsten
     19                   die 9 niedrigsten
     20                   die 10 niedrigsten

Vorgehen:
    1. Nehmen Sie die niedrigsten Differentials, so viele die Tabelle nennt.
    2. Bilden Sie den Durchschnitt: zusammenzählen und durch die Anzahl teilen.
    3. Multiplizieren Sie den Durchschnitt mit 0,96 (96 Prozent).
    4. Streichen Sie alle Stellen nach der Zehntelstelle; nicht runden. Das
       Ergebnis ist der Handicap Index.

Beispiel mit elf Scores: Die Tabelle verlangt die vier niedrigsten
Differentials. Angenommen, diese vier ergeben zusammen 103,5.
    Durchschnitt:      103,5 / 4 = 25,875
    Mal 0,96:          25,875 x 0,96 = 24,84
    Handicap Index:    24,8 (die Stellen nach den Zehnteln werden gestrichen)

Bonus für Exzellenz: Der Index beträgt 96 Prozent des Durchschnitts, nicht
den ganzen. Die abgezogenen 4 Prozent wachsen mit dem Durchschnitt, so dass
der Abstand zwischen einem niedrigen und einem hohen Index etwas schrumpft
und der bessere Spieler im Lochspiel weniger Schläge vorgibt. Dieser kleine
Vorteil für den besseren Spieler ist der &quot;Bonus für Exzellenz&quot;: Er belohnt
beständig gutes Spiel.</translation>
    </message>
    <message>
        <source>USGA Handicap Notes</source>
        <translation>USGA-Handicap-Hinweise</translation>
    </message>
</context>
<context>
    <name>Linksmere::TReportForm</name>
    <message>
        <source>Zoom</source>
        <translation>Zoom</translation>
    </message>
    <message>
        <source>Page</source>
        <translation>Seite</translation>
    </message>
    <message>
        <source>Linksmere Report</source>
        <translation>Linksmere-Bericht</translation>
    </message>
    <message>
        <source>Date</source>
        <translation>Datum</translation>
    </message>
    <message>
        <source>Score</source>
        <translation>Score</translation>
    </message>
    <message>
        <source>Course</source>
        <translation>Platz</translation>
    </message>
    <message>
        <source>Rating</source>
        <translation>CR</translation>
    </message>
    <message>
        <source>Slope</source>
        <translation>Slope</translation>
    </message>
    <message>
        <source>Quillmoor Software&apos;s Linksmere</source>
        <translation>Linksmere von Quillmoor Software</translation>
    </message>
    <message>
        <source>Golfer Name</source>
        <translation>Spieler</translation>
    </message>
    <message>
        <source>USGA Handicap</source>
        <translation>USGA-Handicap</translation>
    </message>
    <message>
        <source>Date Printed</source>
        <translation>Gedruckt am</translation>
    </message>
    <message>
        <source>Rounds</source>
        <translation>Runden</translation>
    </message>
    <message>
        <source>The page could not be drawn.</source>
        <translation>Die Seite konnte nicht gezeichnet werden.</translation>
    </message>
    <message>
        <source>Save as PDF...</source>
        <translation>Als PDF speichern...</translation>
    </message>
    <message>
        <source>Save the report as a PDF file</source>
        <translation>Den Bericht als PDF-Datei speichern</translation>
    </message>
    <message>
        <source>Unable to print the report.</source>
        <translation>Der Bericht kann nicht gedruckt werden.</translation>
    </message>
    <message>
        <source>Save as PDF</source>
        <translation>Als PDF speichern</translation>
    </message>
    <message>
        <source>PDF files (*.pdf)</source>
        <translation>PDF-Dateien (*.pdf)</translation>
    </message>
</context>
<context>
    <name>Linksmere::TScoreSpinEdit</name>
    <message>
        <source>Up</source>
        <translation>Höher</translation>
    </message>
    <message>
        <source>Down</source>
        <translation>Niedriger</translation>
    </message>
</context>
<context>
    <name>Linksmere::TTrendChart</name>
    <message>
        <source>Differential</source>
        <translation>Differential</translation>
    </message>
    <message>
        <source>Index, pre-2020 USGA formula</source>
        <translation>Index, USGA-Formel vor 2020</translation>
    </message>
    <message>
        <source>Index, World Handicap System</source>
        <translation>Handicap Index, World Handicap System</translation>
    </message>
    <message>
        <source>Date</source>
        <translation>Datum</translation>
    </message>
    <message>
        <source>Strokes</source>
        <translation>Schläge</translation>
    </message>
</context>
<context>
    <name>Linksmere::TTrendForm</name>
    <message>
        <source>World Handicap System index: not enough rounds with a differential (3 minimum).</source>
        <translation>Handicap Index (World Handicap System): nicht genug Runden mit Differential (mindestens 3).</translation>
    </message>
    <message>
        <source>World Handicap System index: %1, </source>
        <translation>Handicap Index (World Handicap System): %1, </translation>
    </message>
    <message>
        <source>the lowest</source>
        <translation>das niedrigste</translation>
    </message>
    <message>
        <source>the average of the lowest %1</source>
        <translation>der Durchschnitt der niedrigsten %1</translation>
    </message>
    <message>
        <source> of the %1 most recent differentials</source>
        <translation> der %1 letzten Differentials</translation>
    </message>
    <message>
        <source>, less %1</source>
        <translation>, abzüglich %1</translation>
    </message>
    <message>
        <source>%1 to %2</source>
        <translation>%1 bis %2</translation>
    </message>
    <message>
        <source>, one of them reduced by %1 for exceptional scores</source>
        <translation>, eines davon wegen eines Exceptional Score um %1 gesenkt</translation>
    </message>
    <message>
        <source>, %1 of them reduced by %2 for exceptional scores</source>
        <translation>, %1 davon wegen Exceptional Scores um %2 gesenkt</translation>
    </message>
    <message>
        <source>, cut to the highest index, %1</source>
        <translation>, begrenzt auf den höchsten Handicap Index, %1</translation>
    </message>
    <message>
        <source> No Low Index before 20 differentials, so no cap.</source>
        <translation> Kein Low Handicap Index vor 20 Differentials, daher greift kein Cap.</translation>
    </message>
    <message>
        <source> No Low Index (no index in the year before), so no cap.</source>
        <translation> Kein Low Handicap Index (kein Handicap Index im Jahr davor), daher greift kein Cap.</translation>
    </message>
    <message>
        <source> Low Index: %1</source>
        <translation> Low Handicap Index: %1</translation>
    </message>
    <message>
        <source>; the soft cap holds the computed %1 to %2.</source>
        <translation>; der Soft Cap hält den errechneten Wert %1 bei %2.</translation>
    </message>
    <message>
        <source>; the hard cap holds the computed %1 to %2.</source>
        <translation>; der Hard Cap hält den errechneten Wert %1 bei %2.</translation>
    </message>
    <message>
        <source>; no cap in force.</source>
        <translation>; es greift kein Cap.</translation>
    </message>
    <message>
        <source>Handicap Trend</source>
        <translation>Handicap-Verlauf</translation>
    </message>
    <message>
        <source>Handicap trend chart</source>
        <translation>Diagramm des Handicap-Verlaufs</translation>
    </message>
    <message>
        <source>Each round&apos;s differential by date, with the pre-2020 index and the World Handicap System index after each round. The table below lists the same values.</source>
        <translation>Das Differential jeder Runde nach Datum, mit dem Index nach der Formel vor 2020 und dem Handicap Index des World Handicap System nach jeder Runde. Die Tabelle darunter nennt dieselben Werte.</translation>
    </message>
    <message>
        <source>Date</source>
        <translation>Datum</translation>
    </message>
    <message>
        <source>Course</source>
        <translation>Platz</translation>
    </message>
    <message>
        <source>Score</source>
        <translation>Score</translation>
    </message>
    <message>
        <source>Differential
(pre-2020)</source>
        <translation>Differential
(vor 2020)</translation>
    </message>
    <message>
        <source>Differential
(WHS)</source>
        <translation>Differential
(WHS)</translation>
    </message>
    <message>
        <source>Reduction
(WHS)</source>
        <translation>Abzug
(WHS)</translation>
    </message>
    <message>
        <source>Index after
(pre-2020)</source>
        <translation>Index danach
(vor 2020)</translation>
    </message>
    <message>
        <source>Index after
(WHS)</source>
        <translation>Index danach
(WHS)</translation>
    </message>
    <message>
        <source>Rounds and indexes</source>
        <translation>Runden und Indizes</translation>
    </message>
    <message>
        <source>Delete Round...</source>
        <translation>Runde löschen...</translation>
    </message>
    <message>
        <source>Rating</source>
        <translation>CR</translation>
    </message>
    <message>
        <source>Slope</source>
        <translation>Slope</translation>
    </message>
    <message>
        <source>Par</source>
        <translation>Par</translation>
    </message>
    <message>
        <source>Course Handicap
(WHS)</source>
        <translation>Course Handicap
(WHS)</translation>
    </message>
    <message>
        <source>Course Handicap
(pre-2020)</source>
        <translation>Course Handicap
(vor 2020)</translation>
    </message>
    <message>
        <source>Course handicaps</source>
        <translation>Course Handicaps</translation>
    </message>
    <message>
        <source>The shown player&apos;s course handicap on every course: by the World Handicap System (index x slope / 113 + rating - par; none without a par) and by the pre-2020 formula (index x slope / 113).</source>
        <translation>Das Course Handicap des gezeigten Spielers auf jedem Platz: nach dem World Handicap System (Index x Slope / 113 + Course Rating - Par; keines ohne Par) und nach der Formel vor 2020 (Index x Slope / 113).</translation>
    </message>
    <message>
        <source>&amp;Rounds</source>
        <translation>&amp;Runden</translation>
    </message>
    <message>
        <source>&amp;Course Handicaps</source>
        <translation>&amp;Course Handicaps</translation>
    </message>
    <message>
        <source>Handicap Trend - %1</source>
        <translation>Handicap-Verlauf - %1</translation>
    </message>
    <message>
        <source>Are you sure you wish to delete the selected round?

Your should not need to do this, old rounds are deleted automatically</source>
        <translation>Möchten Sie die ausgewählte Runde wirklich löschen?

Das sollte nicht nötig sein, alte Runden werden automatisch gelöscht</translation>
    </message>
    <message>
        <source>, exceptional</source>
        <translation>, Exceptional Score</translation>
    </message>
    <message>
        <source>An exceptional score: %1 or more below the index before its day, so %2 comes off it and the 19 differentials before it</source>
        <translation>Ein Exceptional Score (außergewöhnliches Ergebnis): %1 oder mehr unter dem Index vor diesem Tag, daher gehen %2 von ihm und den 19 Differentials davor ab</translation>
    </message>
    <message>
        <source> (soft cap)</source>
        <translation> (Soft Cap)</translation>
    </message>
    <message>
        <source>Computed %1; more than 3.0 above the Low Index %2, so half the excess counts</source>
        <translation>Errechnet %1; mehr als 3,0 über dem Low Handicap Index %2, daher zählt die Hälfte des Überschusses</translation>
    </message>
    <message>
        <source> (hard cap)</source>
        <translation> (Hard Cap)</translation>
    </message>
    <message>
        <source>Computed %1; held at 5.0 above the Low Index %2</source>
        <translation>Errechnet %1; bei 5,0 über dem Low Handicap Index %2 gehalten</translation>
    </message>
    <message>
        <source> (highest)</source>
        <translation> (Höchstwert)</translation>
    </message>
    <message>
        <source>Computed %1; no index is higher than %2</source>
        <translation>Errechnet %1; kein Handicap Index liegt über %2</translation>
    </message>
    <message>
        <source>Not in the twenty slots</source>
        <translation>Nicht unter den zwanzig Rundenplätzen</translation>
    </message>
    <message>
        <source>No player is shown.</source>
        <translation>Kein Spieler angezeigt.</translation>
    </message>
    <message>
        <source>The WHS index follows the scores as entered with the exceptional-score reductions, the Low Index and the soft and hard caps; only playing conditions are left out.</source>
        <translation>Der WHS-Index folgt den Scores wie eingegeben, mit den Abzügen für Exceptional Scores, dem Low Handicap Index sowie Soft Cap und Hard Cap; nur die Spielbedingungen bleiben unberücksichtigt.</translation>
    </message>
    <message>
        <source> One round has no differential (its course is missing or has slope 0) and is left out.</source>
        <translation> Eine Runde hat kein Differential (ihr Platz fehlt oder hat Slope 0) und bleibt unberücksichtigt.</translation>
    </message>
    <message>
        <source> %1 rounds have no differential (their course is missing or has slope 0) and are left out.</source>
        <translation> %1 Runden haben kein Differential (ihr Platz fehlt oder hat Slope 0) und bleiben unberücksichtigt.</translation>
    </message>
    <message>
        <source>Pre-2020 USGA index, as in the main window: %1.</source>
        <translation>USGA-Index nach der Formel vor 2020, wie im Hauptfenster: %1.</translation>
    </message>
    <message>
        <source>Pre-2020 USGA index: not enough rounds with a differential (5 minimum).</source>
        <translation>USGA-Index nach der Formel vor 2020: nicht genug Runden mit Differential (mindestens 5).</translation>
    </message>
</context>
</TS>
