// The record screen, the menu and the entry forms as the caller's terminal
// shows them: rendered by a terminal emulator and compared with pictures of
// the 80x24 rows.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/terminal_screen.h"
#include "userlog/editor_host.h"

namespace kesto::testing {
namespace {

ScriptedHostOptions LineFeeds() {
    ScriptedHostOptions options;
    // The pictures need the line feeds: with CR alone the emulator would write one row over the
    // other.
    options.terminalFlags = 0x42;  // ANSI and line feeds
    return options;
}

// Every field filled, a 31-character Name, every flag set, Deleted.
UserRecord Tricky() {
    // The 31 characters of the Name and the 17 of From fill the 48 that the two share. The screen
    // shows 30 of the Name, up to the digit 3. 0xFF sets the whole status byte, which brings up
    // the R, K, F and Deleted marks as well as Crash Mail and Free Mail.
    UserRecord r = MakeUser("ABCDEFGHIJKLMNOPQRSTUVWXYZ01234", "SEVENTEEN LETTERS", 0xFF);
    // The view writes into r itself, so r is complete when it is returned.
    UserRecordView v = r.View();
    // Two letters show as eight asterisks, so the screen gives away neither the text nor its
    // length.
    v.SetPasswordField("se");
    v.SetPriv(200);
    // The top bit comes first on the screen: 0x81 is X......X, and 0x55 for A4 is .X.X.X.X.
    v.SetAuthFlags(1, 0x81);
    v.SetAuthFlags(2, 0xFF);
    v.SetAuthFlags(3, 0x00);
    v.SetAuthFlags(4, 0x55);
    v.SetNulls(7);
    // The four terminal toggles share this byte, so 0xFF gives Y for Graphics, ANSI, LF and UC
    // together.
    v.MutableBytes()[userfield::kTerminalFlags.offset] = 0xFF;
    v.SetWidth(132);
    v.SetMore(0);
    // The values are 255 and then 20 to 60 in tens. Being different they show that CLS keeps its
    // order, and the mixed widths that it is printed without padding.
    for (int n = 1; n <= 6; ++n) v.SetCls(n, static_cast<uint8_t>(n == 1 ? 255 : n * 10));
    // The highest count that 16 bits can hold. It fills the five columns under Calls and appears
    // again in the line of logons at level 2.
    v.SetCallsTotal(65535);
    // The screen shows level 3 for this byte: its upper four bits are stored but are not part of
    // the level.
    v.SetExpertByte(0xF3);
    v.SetLastMsgRead(12345);
    v.SetMinPerCall(90);
    // Year 105 shows as 05, its last two digits, just as 99 and 126 further down show as 99 and
    // 26.
    v.SetLastOn({{12, 31, 105}, 23, 59});
    // Nine different logons, so a wrong order would be seen: index 0 is 01/10/99 00:30 and comes
    // first, index 8 is 09/18/99 08:30 and comes last.
    for (int i = 0; i < 9; ++i) v.SetPreviousLogon(i, {{uint8_t(i + 1), uint8_t(i + 10), 99}, uint8_t(i), 30});
    // The first, a middle and the last board check the columns under the ruler: an X at 1, 33 and
    // 64 and dots between them.
    v.SetBoard(1, true);
    v.SetBoard(33, true);
    v.SetBoard(64, true);
    // Nine digits are one more than the column holds. The picture has 99999999 in their place, so
    // a large total is capped and not cut to 12345678.
    v.SetDownloadedTotal(123456789);
    v.SetUploadedTotal(4321);
    v.SetBytesPer24h(1048576);
    v.SetCallsPer24h(12);
    v.SetCalls24h(3);
    v.SetMinPer24h(1440);
    // Kept in minutes and shown in hours: 125 is 2 hrs with 5 mins left over.
    v.SetConnectMinutes24h(125);
    v.SetClass0Authorized({10, 15});
    // Class 0 stores what remains, but the screen shows what is used: 10:15 less 2:30 is 7 hr 45
    // min, with an hour borrowed for the minutes.
    v.SetClass0Remaining({2, 30});
    v.SetConnectTimeTotal({54321, 9});
    v.SetDownloaded24h(777);
    v.SetNote("A note of sixty-three characters, the longest the field holds!");
    v.SetNetMailCredit(250);
    v.SetNetMailDebit(5);
    // 0x80 is Invisible and 0x40 Public Account, shown as (I) and (P).
    v.MutableBytes()[userfield::kListFlags.offset] = 0xC0;
    // Class 3, for example, gets 300 hr 3 min authorized and 3 hr 15 min used. Unlike class 0, the
    // used time itself is stored and is shown without a subtraction. The nine classes differ, so
    // one in the wrong row or column would be noticed.
    for (int n = 1; n <= 9; ++n) v.SetClass(n, {{uint16_t(n * 100), uint8_t(n)}, {uint16_t(n), uint8_t(n * 5)}});
    v.SetExpiration({6, 1, 126});
    // The texts are in stored order, with the phone before the country. The screen has these two
    // the other way round, so UTOPIA stands above the number.
    v.SetAddress({"12 Long Road", "Flat 3", "SPRINGFIELD", "ST", "12345", "555-0100", "UTOPIA"});
    return r;
}

std::string ShowTricky(std::string_view keys, uint8_t hostVersion = 0xC3) {
    ScriptedHostOptions options = LineFeeds();
    options.settings.hostVersion = hostVersion;
    // The host starts with just the SYSOP record, so the added user becomes record 1 and a leading
    // ; reaches it. Keys without the ; work on record 0.
    EditorHost h(0, options);
    h.Add(Tricky());
    // The picture is the state of the terminal at the end, not the whole of what was sent. Keys
    // without Q therefore leave an entry form open in it.
    return ScreenPicture(h.Edit(keys));
}

// The rows from the top, trailing empty rows left out.
std::string Trimmed(std::string picture) {
    while (picture.size() >= 2 && picture.ends_with("\n\n")) picture.pop_back();
    // One line break stays after the last row, as in the raw strings of the table, which close on
    // the line below it.
    return picture;
}

TEST(RecordScreen, EachLevelTheMenusAndTheEntryFormsShowAsPictured) {
    struct Row {
        const char* name;
        const char* keys;
        // It makes a difference for the two menu rows: 0xC3 has the entry for P, and 0xC1 does
        // not, which moves T up into its place and leaves Z alone on the next line.
        uint8_t hostVersion;
        const char* picture;
    };
    // L draws the record at the next level, so ;LLQ ends at level 2. At the main prompt Q is
    // echoed and so belongs to the picture; at the expiration month it is not a digit and does not
    // appear. Blanks at the end of a row are left out: the editor sends one after the equals sign
    // of New value, but the pictures have none.
    const Row rows[] = {
        {"level 0: block A", ";Q", 0xC3,
         R"(Name(A): ABCDEFGHIJKLMNOPQRSTUVWXYZ0123 (R) (K) (F) (N) UserNumber        1
From(B): SEVENTEEN LETTERS              (I) (P)               *Deleted*
Password(C): ********                              Last On: 12/31/05  23:59
Note(*): A note of sixty-three characters, the longest the field holds!

   Authorization            Configuration                  Limit
  ───────────────      ───────────────────────      ─────────────────────
   (P)riv = 200        (W)idth=132  (M)ore=  0      Min Per Call(E)    90
   A(1)=X......X       (N)ulls= 7                   Min Per 24hr(F)  1440
   A(2)=XXXXXXXX       (G)raphics=Y  ANS(I)=Y       Bytes/24hr(H) 1048576
   A(3)=........       (L)F=Y          (U)C=Y       Calls/24hr(J)      12
   A(4)=.X.X.X.X       CL(S)=255,20,30,40,50,60

? for menu Q
)"},
        {"level 1: blocks A and B", ";LQ", 0xC3,
         R"(Name(A): ABCDEFGHIJKLMNOPQRSTUVWXYZ0123 (R) (K) (F) (N) UserNumber        1
From(B): SEVENTEEN LETTERS              (I) (P)               *Deleted*
Password(C): ********                              Last On: 12/31/05  23:59
Note(*): A note of sixty-three characters, the longest the field holds!

   Authorization            Configuration                  Limit
  ───────────────      ───────────────────────      ─────────────────────
   (P)riv = 200        (W)idth=132  (M)ore=  0      Min Per Call(E)    90
   A(1)=X......X       (N)ulls= 7                   Min Per 24hr(F)  1440
   A(2)=XXXXXXXX       (G)raphics=Y  ANS(I)=Y       Bytes/24hr(H) 1048576
   A(3)=........       (L)F=Y          (U)C=Y       Calls/24hr(J)      12
   A(4)=.X.X.X.X       CL(S)=255,20,30,40,50,60

         0        1         2         3         4         5         6   6
         1234567890123456789012345678901234567890123456789012345678901234
SYFGS(Q)=X...............................X..............................X

   E(X)pert Level=3   Last Msg (R)ead=12345   Expiration (D)ate=06/01/26

        Calls     Connect Time         Downloaded        Uploaded
Totals: 65535   54321 hrs  9 mins    99999999 bytes      4321 bytes
24 Hrs:     3       2 hrs  5 mins         777 bytes

? for menu Q
)"},
        {"level 2: blocks C and D", ";LLQ", 0xC3,
         R"(Name(A): ABCDEFGHIJKLMNOPQRSTUVWXYZ0123 (R) (K) (F) (N) UserNumber        1
From(B): SEVENTEEN LETTERS              (I) (P)               *Deleted*
Password(C): ********                              Last On: 12/31/05  23:59
Note(*): A note of sixty-three characters, the longest the field holds!

Cls Time Authorized      Time Used     Cls Time Authorized      Time Used
─── ───────────────   ──────────────   ─── ───────────────   ──────────────
(0)    10 hr 15 min      7 hr 45 min   (5)   500 hr  5 min      5 hr 25 min
(1)   100 hr  1 min      1 hr  5 min   (6)   600 hr  6 min      6 hr 30 min
(2)   200 hr  2 min      2 hr 10 min   (7)   700 hr  7 min      7 hr 35 min
(3)   300 hr  3 min      3 hr 15 min   (8)   800 hr  8 min      8 hr 40 min
(4)   400 hr  4 min      4 hr 20 min   (9)   900 hr  9 min      9 hr 45 min


Has logged on 65535 Times.     Previous 9 in reverse order: 01/10/99  00:30
02/11/99  01:30     03/12/99  02:30     04/13/99  03:30     05/14/99  04:30
06/15/99  05:30     07/16/99  06:30     08/17/99  07:30     09/18/99  08:30

                        Net Mail Authorization
                        ──────────────────────
        Net Mail Credit(Y):   250 cents    Crash Mail(K) = Y
        Net Mail Debit(Z):      5 cents     Free Mail(V) = Y

? for menu Q
)"},
        {"level 3: block E", ";LLLQ", 0xC3,
         R"(Name(A): ABCDEFGHIJKLMNOPQRSTUVWXYZ0123 (R) (K) (F) (N) UserNumber        1
From(B): SEVENTEEN LETTERS              (I) (P)               *Deleted*
Password(C): ********                              Last On: 12/31/05  23:59
Note(*): A note of sixty-three characters, the longest the field holds!


Addr1(!): 12 Long Road
Addr2(@): Flat 3
 City(#): SPRINGFIELD
State($): ST
  Zip(%): 12345
Cntry(^): UTOPIA
Phone(&): 555-0100

? for menu Q
)"},
        {"the SYSOP record's board flags", "LQ", 0xC3,
         R"(Name(A): SYSOP                          (R) (K) (F)     UserNumber        0
From(B): LOCAL
Password(C):                                       Last On: 00/00/00  00:00
Note(*): System operator

   Authorization            Configuration                  Limit
  ───────────────      ───────────────────────      ─────────────────────
   (P)riv = 255        (W)idth= 80  (M)ore= 24      Min Per Call(E)   255
   A(1)=XXXXXXXX       (N)ulls= 0                   Min Per 24hr(F)  1440
   A(2)=XXXXXXXX       (G)raphics=Y  ANS(I)=Y       Bytes/24hr(H)99999999
   A(3)=XXXXXXXX       (L)F=Y          (U)C=N       Calls/24hr(J)     255
   A(4)=XXXXXXXX       CL(S)=13,13,0,0,0,0

         0        1         2         3         4         5         6   6
         1234567890123456789012345678901234567890123456789012345678901234
SYFGS(Q)=XXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX

   E(X)pert Level=0   Last Msg (R)ead=    0   Expiration (D)ate=00/00/00

        Calls     Connect Time         Downloaded        Uploaded
Totals:     0       0 hrs  0 mins           0 bytes         0 bytes
24 Hrs:     0       0 hrs  0 mins           0 bytes

? for menu Q
)"},
        {"the menu with P", "?Q", 0xC3,
         R"(          >> VORN Online Userlog Editor OM Version 1.21 <<

; = Move Forward one entry            - = Move Backward one entry
G = Go to specified entry #           N = Go to next unreviewed entry
D = Toggle record deleted             R = Toggle user reviewed (R)
K = Toggle "Keep" protection (K)      F = Toggle "Full Access" (F)
I = Toggle "Invisible" on list (I)    P = Toggle "Public Account" (P)
T = Modify from Template              Z = Zero Total Statistics Fields

M = Modify selected entry             U = Unmodify record

S = Do a Selective Search             # = Change total Call number
+ = Add a new user to Log             * = List users currently Logged on
O = Mark Old Users for Deletion       C = Reset "News read" flags (N)
A = Alter A1/A2/A3/A4 for all users   L = Toggle Display Format Level

Q = Quit editing and exit             <CR> = Display Current Record

Which one? Q
)"},
        {"the menu without P", "?Q", 0xC1,
         R"(          >> VORN Online Userlog Editor OM Version 1.21 <<

; = Move Forward one entry            - = Move Backward one entry
G = Go to specified entry #           N = Go to next unreviewed entry
D = Toggle record deleted             R = Toggle user reviewed (R)
K = Toggle "Keep" protection (K)      F = Toggle "Full Access" (F)
I = Toggle "Invisible" on list (I)    T = Modify from Template
Z = Zero Total Statistics Fields
M = Modify selected entry             U = Unmodify record

S = Do a Selective Search             # = Change total Call number
+ = Add a new user to Log             * = List users currently Logged on
O = Mark Old Users for Deletion       C = Reset "News read" flags (N)
A = Alter A1/A2/A3/A4 for all users   L = Toggle Display Format Level

Q = Quit editing and exit             <CR> = Display Current Record

Which one? Q
)"},
        {"the password entry, masked", ";MC", 0xC3,
         R"(Name(A): ABCDEFGHIJKLMNOPQRSTUVWXYZ0123 (R) (K) (F) (N) UserNumber        1
From(B): SEVENTEEN LETTERS              (I) (P)               *Deleted*
Password(C): ********                              Last On: 12/31/05  23:59
Note(*): A note of sixty-three characters, the longest the field holds!

   Authorization            Configuration                  Limit
  ───────────────      ───────────────────────      ─────────────────────
   (P)riv = 200        (W)idth=132  (M)ore=  0      Min Per Call(E)    90
   A(1)=X......X       (N)ulls= 7                   Min Per 24hr(F)  1440
   A(2)=XXXXXXXX       (G)raphics=Y  ANS(I)=Y       Bytes/24hr(H) 1048576
   A(3)=........       (L)F=Y          (U)C=Y       Calls/24hr(J)      12
   A(4)=.X.X.X.X       CL(S)=255,20,30,40,50,60

? for menu M
Modify which field? C
Currently = ********
New value =
)"},
        {"the first board-flag group", ";MQ", 0xC3,
         R"(Name(A): ABCDEFGHIJKLMNOPQRSTUVWXYZ0123 (R) (K) (F) (N) UserNumber        1
From(B): SEVENTEEN LETTERS              (I) (P)               *Deleted*
Password(C): ********                              Last On: 12/31/05  23:59
Note(*): A note of sixty-three characters, the longest the field holds!

   Authorization            Configuration                  Limit
  ───────────────      ───────────────────────      ─────────────────────
   (P)riv = 200        (W)idth=132  (M)ore=  0      Min Per Call(E)    90
   A(1)=X......X       (N)ulls= 7                   Min Per 24hr(F)  1440
   A(2)=XXXXXXXX       (G)raphics=Y  ANS(I)=Y       Bytes/24hr(H) 1048576
   A(3)=........       (L)F=Y          (U)C=Y       Calls/24hr(J)      12
   A(4)=.X.X.X.X       CL(S)=255,20,30,40,50,60

? for menu M
Modify which field? Q
Set flags for boards  1-8 :
)"},
        {"an address text", ";M#", 0xC3,
         R"(Name(A): ABCDEFGHIJKLMNOPQRSTUVWXYZ0123 (R) (K) (F) (N) UserNumber        1
From(B): SEVENTEEN LETTERS              (I) (P)               *Deleted*
Password(C): ********                              Last On: 12/31/05  23:59
Note(*): A note of sixty-three characters, the longest the field holds!

   Authorization            Configuration                  Limit
  ───────────────      ───────────────────────      ─────────────────────
   (P)riv = 200        (W)idth=132  (M)ore=  0      Min Per Call(E)    90
   A(1)=X......X       (N)ulls= 7                   Min Per 24hr(F)  1440
   A(2)=XXXXXXXX       (G)raphics=Y  ANS(I)=Y       Bytes/24hr(H) 1048576
   A(3)=........       (L)F=Y          (U)C=Y       Calls/24hr(J)      12
   A(4)=.X.X.X.X       CL(S)=255,20,30,40,50,60

? for menu M
Modify which field? #

Old Data = SPRINGFIELD
New Data =
)"},
        {"the expiration month", ";MDQ", 0xC3,
         R"(Name(A): ABCDEFGHIJKLMNOPQRSTUVWXYZ0123 (R) (K) (F) (N) UserNumber        1
From(B): SEVENTEEN LETTERS              (I) (P)               *Deleted*
Password(C): ********                              Last On: 12/31/05  23:59
Note(*): A note of sixty-three characters, the longest the field holds!

   Authorization            Configuration                  Limit
  ───────────────      ───────────────────────      ─────────────────────
   (P)riv = 200        (W)idth=132  (M)ore=  0      Min Per Call(E)    90
   A(1)=X......X       (N)ulls= 7                   Min Per 24hr(F)  1440
   A(2)=XXXXXXXX       (G)raphics=Y  ANS(I)=Y       Bytes/24hr(H) 1048576
   A(3)=........       (L)F=Y          (U)C=Y       Calls/24hr(J)      12
   A(4)=.X.X.X.X       CL(S)=255,20,30,40,50,60

? for menu M
Modify which field? D
Month Currently =     6
New value =
)"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The picture is compared as one string, so a shifted column or a missing row fails the
        // test, and the name in the trace tells which table row it was.
        EXPECT_EQ(Trimmed(ShowTricky(row.keys, row.hostVersion)), row.picture);
    }
}

}  // namespace
}  // namespace kesto::testing
