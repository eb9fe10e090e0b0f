<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>Boxes</name>
    <message>
        <source>OK</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Confirm</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Yes</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;No</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Error</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Not enough memory</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>Data</name>
    <message>
        <source>it is the lock file of Linksmere&apos;s data files</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Not a regular file</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>it is one of Linksmere&apos;s own data files</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The file could not be written</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the file kept changing while it was saved</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The file kept changing while it was read</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Unable to read %1: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Unable to write to %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>another program is changing it</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>a name or value holds a line break</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>Linksmere::TCourseForm</name>
    <message>
        <source>Name</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Slope</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Rating</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Par</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Golf Courses</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Courses</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>New...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Del...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>OK</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Deleting is permanent, continue?

Note: Any rounds using this course will become invalid!</source>
        <translation type="unfinished"></translation>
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
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>USGA Handicap Notes</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>Linksmere::TScoreSpinEdit</name>
    <message>
        <source>Up</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Down</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>Linksmere::TTrendChart</name>
    <message>
        <source>Differential</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Index, pre-2020 USGA formula</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Index, World Handicap System</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Date</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Strokes</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>Linksmere::TTrendForm</name>
    <message>
        <source>World Handicap System index: not enough rounds with a differential (3 minimum).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>World Handicap System index: %1, </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the lowest</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the average of the lowest %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> of the %1 most recent differentials</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>, less %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 to %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>, one of them reduced by %1 for exceptional scores</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>, %1 of them reduced by %2 for exceptional scores</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>, cut to the highest index, %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> No Low Index before 20 differentials, so no cap.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> No Low Index (no index in the year before), so no cap.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> Low Index: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>; the soft cap holds the computed %1 to %2.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>; the hard cap holds the computed %1 to %2.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>; no cap in force.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Handicap Trend</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Handicap trend chart</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Each round&apos;s differential by date, with the pre-2020 index and the World Handicap System index after each round. The table below lists the same values.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Date</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Course</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Score</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Differential
(pre-2020)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Differential
(WHS)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Reduction
(WHS)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Index after
(pre-2020)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Index after
(WHS)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Rounds and indexes</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Delete Round...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Rating</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Slope</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Par</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Course Handicap
(WHS)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Course Handicap
(pre-2020)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Course handicaps</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The shown player&apos;s course handicap on every course: by the World Handicap System (index x slope / 113 + rating - par; none without a par) and by the pre-2020 formula (index x slope / 113).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Rounds</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Course Handicaps</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Handicap Trend - %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Are you sure you wish to delete the selected round?

Your should not need to do this, old rounds are deleted automatically</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>, exceptional</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>An exceptional score: %1 or more below the index before its day, so %2 comes off it and the 19 differentials before it</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> (soft cap)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Computed %1; more than 3.0 above the Low Index %2, so half the excess counts</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> (hard cap)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Computed %1; held at 5.0 above the Low Index %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> (highest)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Computed %1; no index is higher than %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Not in the twenty slots</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No player is shown.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The WHS index follows the scores as entered with the exceptional-score reductions, the Low Index and the soft and hard caps; only playing conditions are left out.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> One round has no differential (its course is missing or has slope 0) and is left out.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> %1 rounds have no differential (their course is missing or has slope 0) and are left out.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Pre-2020 USGA index, as in the main window: %1.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Pre-2020 USGA index: not enough rounds with a differential (5 minimum).</source>
        <translation type="unfinished"></translation>
    </message>
</context>
</TS>
