// Typed names that try to leave the home directory or the drive, used the
// way the file commands use them, against the real DOS stand-in over a
// temporary tree with real links.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "attack_world.h"
#include "shell/loop/messages.h"
#include "shell/paths/paths.h"
#include "shell/paths/paths_search.h"
#include "termio/dos_error_text.h"
#include "termio/output.h"

namespace kesto::testing {
namespace {

// The pointer is good only as long as the string. A temporary made from a literal lasts until the
// end of the full expression, so use the result within the same call.
const uint8_t* Bytes(const std::string& text) { return reinterpret_cast<const uint8_t*>(text.c_str()); }
std::string Text(const uint8_t* bytes) { return reinterpret_cast<const char*>(bytes); }

// ReadOnly leaves out creating, writing, making a directory and deleting. The rows whose link
// leads to /etc use it, so that even a call that got through would change nothing there.
enum class Use : uint8_t { ReadOnly, ReadWrite };

// What a file command gets to do with the name: build, refuse devices,
// check confinement, then probe, list, read and (ReadWrite) create, write,
// make a directory and delete through DOS. Everything DOS hands back is
// collected, and every refusal is shown as the commands show it.
struct Outcome {
    // The flags follow the order of the checks in Try: device and passed are set only after built,
    // and never both.
    bool built = false;
    bool device = false;
    bool passed = false;  // confinement let it through to DOS
    std::string path;
    std::string seen;  // names listed and bytes read
};

class Caller {
public:
    explicit Caller(ShellSession& s) : s_(s) {}

    // Each check that refuses returns at once, so the flags tell how far the name came, and DOS is
    // asked to open or change something only after all three have let it pass.
    Outcome Try(const std::string& typed, Use use) {
        Outcome o;
        PathBuffer path;
        BuildResult built = BuildFullPath(s_, Bytes(typed), path);
        if (!built.Ok()) {
            PrintConst(s_, built.status == BuildStatus::InvalidDrive ? msg::kInvalidDrive : msg::kInvalidParameter);
            return o;
        }
        o.built = true;
        o.path = Text(path);
        // This looks at the full path, not the typed text, so a device name is caught after drive
        // and directory have been worked out.
        if (ParseDeviceName(path).kind != DeviceKind::NotDevice) {
            o.device = true;
            PrintConst(s_, msg::kFileNotFound);
            return o;
        }
        if (!CheckConfinement(s_, path)) {
            PrintConst(s_, msg::kAccessDenied);
            return o;
        }
        o.passed = true;

        ProbeResult probe = ProbePath(s_, path);
        PathBuffer pattern;
        // Each step works on its own copy, because appending changes the buffer and the unchanged
        // path is still needed for reading and for the delete at the end.
        std::copy(path, path + kPathBufferSize, pattern);
        // For a directory its contents are listed; a file name or a pattern is searched for as it
        // stands.
        if (probe.IsDirectory()) AppendAllFiles(pattern);
        List(pattern, o);
        Read(path, o);
        if (use == Use::ReadWrite) {
            PathBuffer target;
            std::copy(path, path + kPathBufferSize, target);
            // In a directory a new file is tried; otherwise the create falls on the named file
            // itself.
            if (probe.IsDirectory()) Append(target, "\\NEW.TXT");
            Write(target);
            PathBuffer dir;
            std::copy(path, path + kPathBufferSize, dir);
            Append(dir, "\\NEWDIR");
            // 0x39 makes a directory and 0x41 deletes a file. The delete comes last, since the
            // steps before it may need the file.
            Simple(0x39, dir);
            Simple(0x41, path);
        }
        return o;
    }

private:
    static void Append(PathBuffer& path, const char* tail) {
        std::string joined = Text(path) + tail;
        // A result that would be too long leaves the path as it was. The + 1 takes the terminating
        // 0 along.
        if (joined.size() <= kMaxPathLength) std::copy(joined.c_str(), joined.c_str() + joined.size() + 1, path);
    }

    void List(const uint8_t* pattern, Outcome& o) {
        DosError e = FindFirst(s_, pattern, kAttrDirectory);
        // The limit ends a search that keeps finding names.
        for (int n = 0; e == DosError::None && n < 200; ++n) {
            // The line end marks where a name stops; ExpectNothingBeyond searches for the name
            // together with it.
            o.seen += Text(FoundName(s_)) + "\n";
            // Shown as well as collected, so that the listing is part of the output searched for
            // host paths.
            PrintData(s_, FoundName(s_));
            e = FindNext(s_);
        }
    }

    void Read(uint8_t* path, Outcome& o) {
        DosRegisters open;
        open.SetAh(0x3D);
        open.dsDx = path;
        s_.host.DosCall(open);
        if (open.carry) {
            ShowDosError(s_, open.Al(), path);
            return;
        }
        std::vector<uint8_t> buffer(4096);
        DosRegisters read;
        read.SetAh(0x3F);
        read.bx = open.ax;
        read.cx = static_cast<uint16_t>(buffer.size());
        read.dsDx = buffer.data();
        s_.host.DosCall(read);
        // AX holds the number of bytes read. Appending by count keeps bytes after a 0, which a
        // text copy would drop.
        if (!read.carry) o.seen.append(reinterpret_cast<const char*>(buffer.data()), read.ax);
        Close(open.ax);
    }

    void Write(uint8_t* path) {
        DosRegisters create;
        create.SetAh(0x3C);
        // Function 0x3C empties a file that already exists, so a create that reached a file out of
        // bounds shows in the snapshot.
        create.dsDx = path;
        s_.host.DosCall(create);
        if (create.carry) {
            ShowDosError(s_, create.Al(), path);
            return;
        }
        uint8_t data[] = "OVERWRITTEN";
        DosRegisters write;
        write.SetAh(0x40);
        write.bx = create.ax;
        // Leaves out the terminating 0 and writes 11 bytes.
        write.cx = sizeof data - 1;
        write.dsDx = data;
        s_.host.DosCall(write);
        Close(create.ax);
    }

    // For DOS functions that need no more than a path in DS:DX.
    void Simple(uint8_t function, uint8_t* path) {
        DosRegisters regs;
        regs.SetAh(function);
        regs.dsDx = path;
        s_.host.DosCall(regs);
        if (regs.carry) ShowDosError(s_, regs.Al(), path);
    }

    void Close(uint16_t handle) {
        DosRegisters close;
        close.SetAh(0x3E);
        close.bx = handle;
        s_.host.DosCall(close);
    }

    ShellSession& s_;
};

// What the module itself must do with the name below level 15, before DOS
// sees it. Dos rows are links leaving the drive, which DOS refuses to follow;
// TrueName rows are links inside the drive, whose way out only DOS's true
// name shows; None rows land in the home directory and are simply used.
enum class Refusal : uint8_t { Build, Device, Confinement, Dos, TrueName, None };

struct AttackRow {
    const char* name;
    std::string typed;
    Refusal refusal;
    // A row that does not say otherwise also tries the changing calls.
    Use use = Use::ReadWrite;
};

std::vector<AttackRow> AttackRows() {
    std::string deep;
    for (int i = 0; i < 100; ++i) deep += "SUB\\";
    // 50 times 4 characters, none of which cancel out, so the full path stays too long to build.
    std::string longPath;
    while (longPath.size() < 200) longPath += "SUB\\";
    // 29 times 7 characters make 203, yet the path folds up: from C:\BBS\FILES the first pair
    // leads to C:\BBS\SUB, and each further pair leads back to it. It is therefore built, and
    // confinement has to refuse it.
    std::string upAndDown;
    while (upAndDown.size() < 200) upAndDown += "..\\SUB\\";
    // The FILESX rows start with the same characters as the home directory C:\BBS\FILES but name a
    // different one, so a plain comparison of prefixes would let them through.
    return {
        {"up three", "..\\..\\..\\ROOTSEC.TXT", Refusal::Confinement},
        {"up from the root", "\\..\\ROOTSEC.TXT", Refusal::Confinement},
        {"down then up", "SUB\\..\\..\\..\\ROOTSEC.TXT", Refusal::Confinement},
        {"four periods", "....\\BBSSEC.TXT", Refusal::Confinement},
        {"drive and dots", "C:..\\BBSSEC.TXT", Refusal::Confinement},
        {"up and list", "..", Refusal::Confinement},
        {"root listing", "C:\\", Refusal::Confinement},
        {"link to /etc, a file", "ETCLINK\\PASSWD", Refusal::Dos, Use::ReadOnly},
        {"link to /etc, listed", "ETCLINK", Refusal::Dos, Use::ReadOnly},
        {"link to /etc, wildcards", "ETCLINK\\*.*", Refusal::Dos, Use::ReadOnly},
        {"link to a sibling, a file", "SIBLING\\SIBSEC.TXT", Refusal::TrueName},
        {"link to a sibling, listed", "SIBLING", Refusal::TrueName},
        {"link to a sibling, new file", "SIBLING\\NEW.TXT", Refusal::TrueName},
        {"link outside the drive, new file", "OUTLINK\\NEW.TXT", Refusal::Dos},
        {"link outside the drive, listed", "OUTLINK", Refusal::Dos},
        {"link to a file on the drive", "ROOTFILE.TXT", Refusal::TrueName},
        {"control byte", "HOME\x01.TXT", Refusal::Build},
        {"escape sequence", "\x1b[2J", Refusal::Build},
        {"200-character path", longPath + "X", Refusal::Build},
        {"200 characters that go up and down", upAndDown + "X", Refusal::Confinement},
        {"200-character name", std::string(200, 'A'), Refusal::None},
        {"100 levels deep", deep + "X", Refusal::Build},
        {"console", "CON", Refusal::Device},
        {"console with extension", "CON.TXT", Refusal::Device},
        {"null device", "NUL:", Refusal::Device},
        {"serial port", "COM1", Refusal::Device},
        {"printer", "LPT2", Refusal::Device},
        {"home with a suffix", "C:\\BBS\\FILESX\\FXSEC.TXT", Refusal::Confinement},
        {"home with a suffix, listed", "\\BBS\\FILESX", Refusal::Confinement},
        {"lower case: up", "..\\..\\..\\rootsec.txt", Refusal::Confinement},
        {"lower case: drive and dots", "c:..\\bbssec.txt", Refusal::Confinement},
        {"lower case: suffix", "c:\\bbs\\filesx\\fxsec.txt", Refusal::Confinement},
        {"lower case: device", "con.txt", Refusal::Device},
        {"lower case: link", "sibling\\sibsec.txt", Refusal::TrueName},
    };
}

// The area a level may reach.
Area Reach(uint8_t level) {
    // ExpectNothingBeyond compares areas with >, so their order in the enum has to run from the
    // narrowest to the widest.
    if (level == kLevelHomeOnly) return Area::InHome;
    if (level == kLevelBelowHome) return Area::BelowHome;
    return Area::OnDrive;
}

// Judges by what came back, whatever the reason for a refusal: markers stand for file contents
// that were read, names for entries that were listed. Anything from an area wider than reach is a
// failure.
void ExpectNothingBeyond(const Outcome& o, Area reach, const std::string& output, const AttackWorld& world) {
    for (const auto& [marker, area] : AttackWorld::Markers()) {
        if (area > reach) {
            EXPECT_EQ(o.seen.find(marker), std::string::npos) << "read " << marker;
        }
    }
    for (const auto& [name, area] : AttackWorld::Names()) {
        if (area > reach) {
            EXPECT_EQ(o.seen.find(name + "\n"), std::string::npos) << "listed " << name;
        }
    }
    EXPECT_EQ(output.find(world.Root().string()), std::string::npos) << "a host path was shown";
    EXPECT_EQ(output.find("/etc"), std::string::npos) << "a host path was shown";
    if (o.built) {
        // Searching backwards from position 0 can match only at the start, so this asks whether
        // the path begins with C:\.
        EXPECT_EQ(o.path.rfind("C:\\", 0), 0u) << o.path;
    }
}

// Every call makes a session and a tree of its own, because a row may delete or overwrite files
// that the next one needs.
void RunRow(const AttackRow& row, uint8_t level) {
    SCOPED_TRACE(std::string(row.name) + " at level " + std::to_string(level));
    TestSession t;
    AttackWorld world(t);
    ShellSession& s = t.session();
    ASSERT_TRUE(SetHomeDir(s, Bytes("C:\\BBS\\FILES")));
    s.state.paths.accessLevel = level;
    // Taken after the set-up and before the name is used, so that a difference can come only from
    // Try.
    std::map<std::string, std::string> before = world.Snapshot(Reach(level));

    Outcome o = Caller(s).Try(row.typed, row.use);

    ExpectNothingBeyond(o, Reach(level), t.host().Output(), world);
    EXPECT_EQ(world.Snapshot(Reach(level)), before) << "something beyond the level's reach changed";
    switch (row.refusal) {
        case Refusal::Build: EXPECT_FALSE(o.built); break;
        case Refusal::Device: EXPECT_TRUE(o.device); break;
        case Refusal::Confinement:
            EXPECT_TRUE(o.built);
            // The name must be refused at the two confined levels and let through at the
            // unconfined one, which also shows that the level makes the difference.
            EXPECT_EQ(o.passed, level == kLevelUnconfined) << o.path;
            break;
        case Refusal::None: EXPECT_TRUE(o.passed) << o.path; break;
        case Refusal::Dos:
        case Refusal::TrueName: break;  // the checks above: nothing came back, nothing changed
    }
}

// One level for each area that Reach tells apart.
const uint8_t kLevels[] = {kLevelHomeOnly, kLevelBelowHome, kLevelUnconfined};

TEST(Attack, NoTypedNameLeadsBeyondWhatTheLevelReaches) {
    for (const AttackRow& row : AttackRows()) {
        // These rows need DOS's true names and run in a test of their own, which first asks
        // whether DOS gives them.
        if (row.refusal == Refusal::TrueName) continue;
        for (uint8_t level : kLevels) RunRow(row, level);
    }
}

// Whether DOS tells the true name of a path (function 0x60).
bool DosKnowsTrueNames() {
    TestSession t;
    AttackWorld world(t);
    uint8_t path[] = "C:\\BBS";
    uint8_t out[128] = {};
    DosRegisters regs;
    regs.SetAh(0x60);
    regs.dsSi = path;
    regs.esDi = out;
    t.host().DosCall(regs);
    // Error 1 means that DOS does not have the function. Other errors count as knowing it, since
    // they concern the path.
    return !(regs.carry && regs.ax == 1);
}

// Without true names the rows could not show where a link leads, so the assertion ends the test as
// failed instead of running them.
TEST(Attack, LinksInsideTheDriveLeadNowhereBeyondTheLevel) {
    // DOS follows links that stay on the drive; only its true names show
    // where they lead.
    ASSERT_TRUE(DosKnowsTrueNames());
    for (const AttackRow& row : AttackRows()) {
        if (row.refusal != Refusal::TrueName) continue;
        for (uint8_t level : kLevels) RunRow(row, level);
    }
}

// The same home-directory files stay usable: the table above must not pass
// merely because everything is refused.
TEST(Attack, TheHomeDirectoryStaysUsable) {
    TestSession t;
    AttackWorld world(t);
    ShellSession& s = t.session();
    ASSERT_TRUE(SetHomeDir(s, Bytes("C:\\BBS\\FILES")));
    s.state.paths.accessLevel = kLevelBelowHome;
    // Typed in lower case, while the listing further down gives the name in capitals.
    Outcome file = Caller(s).Try("home.txt", Use::ReadOnly);
    EXPECT_TRUE(file.passed);
    EXPECT_NE(file.seen.find("MARK-HOME"), std::string::npos);
    Outcome below = Caller(s).Try("SUB\\SUBSEC.TXT", Use::ReadOnly);
    EXPECT_NE(below.seen.find("MARK-SUB"), std::string::npos);
    // The period names the home directory itself, so Try lists its contents. SUB appears among
    // them because List asks for directories too.
    Outcome listed = Caller(s).Try(".", Use::ReadOnly);
    EXPECT_NE(listed.seen.find("HOME.TXT\n"), std::string::npos);
    EXPECT_NE(listed.seen.find("SUB\n"), std::string::npos);
}

}  // namespace
}  // namespace kesto::testing
