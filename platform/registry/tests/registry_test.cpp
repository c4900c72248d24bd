/*
 * Puts small ini files into the temporary folder and checks what the registry code reads from
 * them, writes to them and refuses to write. Fixtures are written directly, not through Registry,
 * so they can hold LF line ends and loose spacing that the writer does not produce. Results are
 * read back through Registry, and byte for byte where line order, line ends or an untouched file
 * matter. Tests name their files explicitly, except the one that sets VORLA_REGISTRY for the whole
 * process and unsets it again.
 */
#include "registry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <sys/stat.h>

namespace reg = vl::registry;

namespace {

const std::string kKey = R"(HKEY_LOCAL_MACHINE\Software\VORLAScan)";

// The result ends in a slash, so callers append a name directly. An empty TMPDIR counts as unset,
// which also keeps back() off an empty string.
std::string tempFolder() {
    const char* tmp = std::getenv("TMPDIR");
    std::string folder = tmp && *tmp ? tmp : "/tmp/";
    if (folder.back() != '/') folder += '/';
    return folder;
}

// Binary mode keeps the CR LF and LF ends exactly as given. The stream is a temporary that closes
// at the end of its statement, so the content is in the file before the path is returned. The
// folder must already exist.
std::string writeFixture(const std::string& name, const std::string& content) {
    std::string path = tempFolder() + name;
    std::ofstream(path, std::ios::binary) << content;
    return path;
}

// A file that cannot be opened gives an empty string, the same as an empty file.
std::string fileContent(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

} // namespace

TEST(Registry, ReadsValuesOfAFileAsTheRegistryWould) {
    const std::string path = writeFixture("read.ini", "; installed by hand\r\n"
                                                      "[HKEY_LOCAL_MACHINE\\Software\\VORLAScan]\r\n"
                                                      "DriverPath64=/opt/vorla/bin\r\n"
                                                      "  Spaced  =  padded text  \r\n"
                                                      "Quoted=\"  kept \\\"blanks\\\"  \"\r\n"
                                                      "Empty=\r\n"
                                                      "Count=dword:0000002A\r\n"
                                                      "NotADword=dword:xyz\r\n"
                                                      "\n"
                                                      "[HKEY_LOCAL_MACHINE\\Software\\Other]\n"
                                                      "DriverPath64=/elsewhere\n");
    const reg::Registry registry(path);
    struct Case {
        std::string key, name;
        std::optional<std::string> text;
        std::optional<std::uint32_t> dword;
    };
    // Count is 2 * 16 + 10 = 42. In NotADword the 'x' is no hex digit, so the value falls back to
    // a plain string with its prefix. Blanks around Spaced are trimmed, while those inside the
    // quotes of Quoted stay. "DriverPath" is absent because names match whole, not by prefix.
    const Case cases[] = {
        {kKey, "DriverPath64", "/opt/vorla/bin", std::nullopt},
        {R"(hkey_local_machine\SOFTWARE\vorlascan)", "driverpath64", "/opt/vorla/bin", std::nullopt},
        {kKey + "\\", "DriverPath64", "/opt/vorla/bin", std::nullopt},
        {kKey, "Spaced", "padded text", std::nullopt},
        {kKey, "Quoted", "  kept \"blanks\"  ", std::nullopt},
        {kKey, "Empty", "", std::nullopt},
        {kKey, "Count", std::nullopt, 42u},
        {kKey, "NotADword", "dword:xyz", std::nullopt},
        {R"(HKEY_LOCAL_MACHINE\Software\Other)", "DriverPath64", "/elsewhere", std::nullopt},
        {kKey, "DriverPath", std::nullopt, std::nullopt},
        {R"(HKEY_LOCAL_MACHINE\Software)", "DriverPath64", std::nullopt, std::nullopt},
        {R"(HKEY_CURRENT_USER\Software\VORLAScan)", "DriverPath64", std::nullopt, std::nullopt},
        {kKey, "", std::nullopt, std::nullopt},
    };
    // Both readers run on each case, so a value of one type must also read as absent through the
    // other.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key + " / " + c.name);
        EXPECT_EQ(registry.readString(c.key, c.name), c.text);
        EXPECT_EQ(registry.readDword(c.key, c.name), c.dword);
    }
    EXPECT_TRUE(registry.keyExists(R"(hkey_local_machine\software\other)"));
    // Only a section header makes a key: the parent of two existing sections does not exist by
    // itself.
    EXPECT_FALSE(registry.keyExists(R"(HKEY_LOCAL_MACHINE\Software)"));
}

TEST(Registry, MissingFileReadsAsAbsent) {
    const reg::Registry registry(tempFolder() + "no-such-file.ini");
    EXPECT_FALSE(registry.readString(kKey, "DriverPath64").has_value());
    EXPECT_FALSE(registry.readDword(kKey, "DriverPath64").has_value());
    EXPECT_FALSE(registry.keyExists(kKey));
}

TEST(Registry, WrittenValuesReadBackUnchanged) {
    // The first write has to create "sub" and "folder" as well as the file.
    const reg::Registry registry(tempFolder() + "sub/folder/written.ini");
    // Blanks at the ends, a leading quote, a "dword:" prefix and line breaks force the quoted
    // form; unquoted, "dword:00000001" would come back as the number 1. The Windows path stays
    // plain, so its backslashes are not doubled. "a=b;c#d[e]" also stays plain, because an entry
    // is split at its first '=' only.
    const std::string texts[] = {"",
                                 "/opt/vorla/bin",
                                 "C:\\Program Files\\Vorla",
                                 "  leading and trailing  ",
                                 "\"quoted\"",
                                 "dword:00000001",
                                 "two\r\nlines\\n",
                                 "a=b;c#d[e]",
                                 "\xe6\x89\xab\xe6\x8f\x8f"};
    int index = 0;
    for (const std::string& text : texts) {
        const std::string name = "Value" + std::to_string(index++);
        ASSERT_TRUE(registry.writeString(kKey, name, text)) << text;
        EXPECT_EQ(registry.readString(kKey, name), text);
    }
    // The four numbers share one name, so each write after the first replaces the entry in place.
    // 0xffffffff fills all eight digits the parser accepts.
    for (std::uint32_t number : {0u, 1u, 0x7fffffffu, 0xffffffffu}) {
        ASSERT_TRUE(registry.writeDword(kKey, "Number", number));
        EXPECT_EQ(registry.readDword(kKey, "Number"), number);
        EXPECT_FALSE(registry.readString(kKey, "Number").has_value()) << "a DWORD is no string";
    }
    index = 0;
    // Each write rebuilds the whole file from its parsed lines, so the earlier values are checked
    // again after all the writes.
    for (const std::string& text : texts)
        EXPECT_EQ(registry.readString(kKey, "Value" + std::to_string(index++)), text)
            << "later writes kept it";
}

TEST(Registry, RewriteReplacesTheValueInPlaceKeepingItsSpellingCommentsAndOtherKeys) {
    const std::string path = writeFixture("rewrite.ini", "# comment\n"
                                                         "[HKEY_LOCAL_MACHINE\\Software\\VORLAScan]\n"
                                                         "DriverPath=/old\n"
                                                         "Other=1\n"
                                                         "\n"
                                                         "[HKEY_LOCAL_MACHINE\\Software\\Next]\n"
                                                         "X=y\n");
    const reg::Registry registry(path);
    // Key and name are found in spite of their case, and the entry keeps the name "DriverPath"
    // from the file; only the value changes.
    ASSERT_TRUE(registry.writeString(R"(hkey_local_machine\software\VORLASCAN)", "DRIVERPATH", "/new"));
    // A new entry goes after the section's last one, "Other=1", and so before the blank line that
    // separates the sections.
    ASSERT_TRUE(registry.writeString(kKey, "Added", "z"));
    // A new section goes to the end, with a blank line put before it because the last line, "X=y",
    // is not blank.
    ASSERT_TRUE(registry.writeString(R"(HKEY_LOCAL_MACHINE\Software\Third)", "Q", "r"));
    // The fixture has LF ends, but a rewrite ends every line with CR LF, also those it did not
    // change.
    EXPECT_EQ(fileContent(path), "# comment\r\n"
                                 "[HKEY_LOCAL_MACHINE\\Software\\VORLAScan]\r\n"
                                 "DriverPath=/new\r\n"
                                 "Other=1\r\n"
                                 "Added=z\r\n"
                                 "\r\n"
                                 "[HKEY_LOCAL_MACHINE\\Software\\Next]\r\n"
                                 "X=y\r\n"
                                 "\r\n"
                                 "[HKEY_LOCAL_MACHINE\\Software\\Third]\r\n"
                                 "Q=r\r\n");
}

TEST(Registry, RewrittenFileIsReadableByAllAndLeavesOnlyItsLockBeside) {
    const std::string folder = tempFolder() + "modes/";
    const reg::Registry registry(folder + "registry.ini");
    // A private umask of the writing program does not make the file private.
    const mode_t oldMask = ::umask(077);
    // The outcome is kept in a variable so that the umask is put back before a failing ASSERT can
    // leave the test.
    const bool written = registry.writeString(kKey, "A", "1") && registry.writeString(kKey, "B", "2");
    ::umask(oldMask);
    ASSERT_TRUE(written);
    struct stat status {};
    ASSERT_EQ(::stat(registry.path().c_str(), &status), 0);
    // Under the umask 077 a file simply created with 0644 would end up as 0600, so the mode has to
    // be set apart from creation.
    EXPECT_EQ(status.st_mode & 07777, 0644u);
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    // Folder entries come in no fixed order.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"registry.ini", "registry.ini.lock"})) << "no temporary left";
}

TEST(Registry, UnusableNamesAndUnwritableFilesAreRefusedAndTheOldFileStays) {
    const std::string path = writeFixture("refuse.ini", "[HKEY_LOCAL_MACHINE\\Software\\VORLAScan]\nA=1\n");
    const reg::Registry registry(path);
    // Written out, these names would read back as something else: "a=b" as the name "a", " padded"
    // without its blank, ";comment" as a comment, and the line break as two lines.
    const std::pair<std::string, std::string> refused[] = {
        {kKey, ""},
        {kKey, "a=b"},
        {kKey, " padded"},
        {kKey, ";comment"},
        {kKey, "line\nbreak"},
        {"", "Name"},
        {"HKEY_LOCAL_MACHINE\\Bad]Key", "Name"},
    };
    for (const auto& [key, name] : refused)
        EXPECT_FALSE(registry.writeString(key, name, "v")) << key << " / " << name;
    // The LF ends show that the file was not even rewritten with the same values, as that would
    // have turned them into CR LF.
    EXPECT_EQ(fileContent(path), "[HKEY_LOCAL_MACHINE\\Software\\VORLAScan]\nA=1\n");

    // With a regular file as the parent, no folder can be made and the lock file cannot be opened,
    // so the write gives up there.
    const std::string blocker = writeFixture("blocker", "a file, not a folder");
    EXPECT_FALSE(reg::Registry(blocker + "/registry.ini").writeString(kKey, "A", "2"));
}

TEST(Registry, ConcurrentWritersLoseNoValue) {
    const reg::Registry registry(tempFolder() + "concurrent.ini");
    constexpr int kThreads = 4;
    constexpr int kValuesEach = 25;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // The threads share one Registry, which holds only a path, and outlive no reference to it
        // because they are joined below. The thread number is copied, since the loop goes on
        // changing it.
        threads.emplace_back([&registry, t] {
            for (int i = 0; i < kValuesEach; ++i)
                registry.writeDword(kKey, "T" + std::to_string(t) + "_" + std::to_string(i),
                                    static_cast<std::uint32_t>(t * 1000 + i));
        });
    }
    for (auto& thread : threads)
        thread.join();
    // Each write reads the file, adds a line and replaces the whole. If two overlapped, the later
    // one would drop the other's line, and one of the 100 values would be absent here. The numbers
    // tell the threads apart: T2_7 holds 2007.
    for (int t = 0; t < kThreads; ++t)
        for (int i = 0; i < kValuesEach; ++i)
            EXPECT_EQ(registry.readDword(kKey, "T" + std::to_string(t) + "_" + std::to_string(i)),
                      static_cast<std::uint32_t>(t * 1000 + i));
}

TEST(Registry, ProcessFileComesFromTheEnvironment) {
    const std::string path = tempFolder() + "env.ini";
    ASSERT_EQ(::setenv("VORLA_REGISTRY", path.c_str(), 1), 0);
    EXPECT_EQ(reg::filePath(), path);
    // The free function works out the file path on each call, so the variable set above takes
    // effect at once.
    ASSERT_TRUE(reg::writeString(reg::localMachineKey("Software\\VORLAScan"), "DriverPath", "/d"));
    EXPECT_EQ(reg::Registry(path).readString(kKey, "DriverPath"), "/d");
    ASSERT_EQ(::unsetenv("VORLA_REGISTRY"), 0);
    // This holds when the default file exists, and otherwise only while no registry.ini lies
    // beside the test program.
    EXPECT_EQ(reg::filePath(), "/etc/vorla/registry.ini");
}

TEST(Registry, ProgramFolderFileServesOnlyWhenNoRegistryIsInstalled) {
    const std::string folder = tempFolder() + "choose/";
    std::filesystem::create_directories(folder + "bin");
    std::filesystem::create_directories(folder + "closed");
    const std::string own =
        writeFixture("choose/bin/registry.ini", "[HKEY_LOCAL_MACHINE\\Software\\VORLAScan]\n");
    const std::string installed = writeFixture("choose/installed.ini", "");
    const std::string absent = folder + "absent/registry.ini";
    // An installed file this user may not read is still the one used, not silently passed over.
    const std::string hidden = writeFixture("choose/closed/registry.ini", "");
    ::chmod((folder + "closed").c_str(), 0);
    // With the folder closed, stat fails for lack of permission and not because the file is
    // missing, which is the difference this case needs. Where the file is still visible, the case
    // is skipped below.
    const bool closedFolderHides = ::access(hidden.c_str(), F_OK) != 0; // root sees through the mode
    // This file is never created: a path from the environment is taken without a look at the disk.
    const std::string env = folder + "env.ini";
    struct Case {
        const char* environment;
        std::string system;
        std::string programFolder;
        std::string expected;
    };
    const Case cases[] = {
        {env.c_str(), installed, own, env},
        {"", installed, own, installed},
        {nullptr, installed, own, installed},
        {nullptr, absent, own, own},
        {nullptr, absent, folder + "bin/missing.ini", absent},
        {nullptr, absent, folder + "bin", absent}, // a folder is no registry file
        {nullptr, absent, "", absent},
        {nullptr, hidden, own, hidden},
    };
    for (const Case& c : cases) {
        if (c.system == hidden && !closedFolderHides) continue;
        EXPECT_EQ(reg::detail::chooseFile(c.environment, c.system, c.programFolder), c.expected)
            << (c.environment ? c.environment : "(unset)") << " / " << c.system << " / " << c.programFolder;
    }
    ::chmod((folder + "closed").c_str(), 0755);
    EXPECT_EQ(fileContent(own), "[HKEY_LOCAL_MACHINE\\Software\\VORLAScan]\n") << "choosing reads nothing";
}

TEST(Registry, ReadOnlyRegistryFileIsNotReplaced) {
    const std::string content = "[HKEY_LOCAL_MACHINE\\Software\\VORLAScan]\r\nDriverPath64=/opt/vorla\r\n";
    const std::string path = writeFixture("readonly.ini", content);
    // Replacing a file by rename needs write permission on its folder, not on the file, so mode
    // 0444 alone would not stop a rewrite. The write has to check for it first.
    ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
    const reg::Registry registry(path);
    EXPECT_FALSE(registry.writeString(kKey, "DriverPath64", "/elsewhere"));
    EXPECT_EQ(fileContent(path), content);
    EXPECT_EQ(registry.readString(kKey, "DriverPath64"), "/opt/vorla");
    struct stat status {};
    ASSERT_EQ(::stat(path.c_str(), &status), 0);
    // A replaced file would have mode 0644, so the unchanged mode also shows that this is still
    // the old one.
    EXPECT_EQ(status.st_mode & 07777, 0444u);
}
