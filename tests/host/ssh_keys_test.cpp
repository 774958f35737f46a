/*
 * Checks the parser that turns authorized-keys text into keys with a user name, and the host key
 * file that is made on the first call and loaded on the next. A bad line becomes a fault with its
 * number while the good lines still count; a host key file that cannot be read fails the call with
 * an error.
 */
#include "platform/host/ssh_keys.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "support/temp_dir.h"

namespace kesto::host {
namespace {

constexpr char kBlob[] = "AAAAC3NzaC1lZDI1NTE5AAAAIGpvZ2dsZWQgbm90IGEgcmVhbCBrZXkgYXQgYWxsIQ";

TEST(AuthorizedKeys, TheNameComesFromTheKestoUserOption) {
    const std::string text = std::string("# the sysop's keys\n\n") + "kesto-user=SYSOP ssh-ed25519 " + kBlob +
                             " laptop\r\n" + "no-pty,kesto-user=\"JOHN SMITH\",command=\"x,y\" ssh-ed25519 " + kBlob +
                             "\n" + "ssh-ed25519 " + kBlob + " SYSOP\n" +  // a comment is not a name
                             "kesto-user=SYSOP\n" + "kesto-user=\"\" ssh-rsa " + kBlob;
    const AuthorizedKeysParse parse = ParseAuthorizedKeys(text);
    ASSERT_EQ(parse.keys.size(), 2u);
    EXPECT_EQ(parse.keys[0].name, "SYSOP");
    EXPECT_EQ(parse.keys[0].type, "ssh-ed25519");
    EXPECT_EQ(parse.keys[0].base64, kBlob);
    EXPECT_EQ(parse.keys[1].name, "JOHN SMITH");
    EXPECT_EQ(parse.faults, (std::vector<std::string>{"line 5: no kesto-user=\"NAME\" option", "line 6: not a key",
                                                      "line 7: no kesto-user=\"NAME\" option"}));
}

TEST(HostKey, MadeOncePrivateThenLoadedWithTheSameFingerprint) {
    kesto::testing::TempDir dir;
    const auto path = dir.Path() / kSshHostKeyFile;
    const HostKeyResult made = EnsureHostKey(path);
    ASSERT_TRUE(made) << made.error;
    EXPECT_TRUE(made.created);
    EXPECT_TRUE(made.fingerprint.starts_with("SHA256:")) << made.fingerprint;
    struct stat info {};
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    // The second call finds the file; an equal fingerprint shows that it read the same key instead
    // of making a new one.
    const HostKeyResult loaded = EnsureHostKey(path);
    ASSERT_TRUE(loaded) << loaded.error;
    EXPECT_FALSE(loaded.created);
    EXPECT_EQ(loaded.fingerprint, made.fingerprint);
}

TEST(HostKey, AFileThatIsNoKeyIsAnErrorAndLeftAlone) {
    kesto::testing::TempDir dir;
    const auto path = dir.Write(kSshHostKeyFile, "not a key\n");
    const HostKeyResult result = EnsureHostKey(path);
    EXPECT_FALSE(result);
    EXPECT_NE(result.error.find("cannot read the SSH host key"), std::string::npos);
}

}  // namespace
}  // namespace kesto::host
