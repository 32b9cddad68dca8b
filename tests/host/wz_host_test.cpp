// wz_host, run as a user runs it.
#include "tests/support/program.h"

#include <boost/asio/buffer.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/write.hpp>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <random>
#include <string>
#include <system_error>
#include <vector>

namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::SizeIs;
using ::testing::StartsWith;
using wz::testing::Lines;
using wz::testing::RunProgram;

// Runs the built host executable as a child process and holds its exit status, standard output and
// standard error against expected text. The one-shot tests hand their arguments, and where needed
// a text for standard input, to a helper that returns the finished run. The proxy tests work on a
// live process instead: they read its first line to learn the port, send a request over a loopback
// socket or start a second proxy on that port, and one of them ends the process with a signal. Bad
// command lines sit in a table at the end, which a single parameterized test walks. Tests that
// need files build them in a randomly named folder that is deleted when the test leaves its scope.
wz::testing::ProgramRun WzHost(const std::vector<std::string>& arguments)
{
    return RunProgram(WZ_HOST_PATH, arguments);
}

// The third argument of RunProgram is the working folder, which stays empty here; `input` becomes
// the child's standard input, which `check -` reads its URLs from.
wz::testing::ProgramRun WzHostReading(const std::string& input, const std::vector<std::string>& arguments)
{
    return RunProgram(WZ_HOST_PATH, arguments, {}, input);
}

// A module file in a folder that is not there.
std::string MissingModule()
{
    // The folder in between is missing too, so a stray file called "module" in the temporary
    // folder cannot be found by mistake. Two calls give the same text, which the refusal table
    // relies on: it passes the path as an argument and expects it again in the message.
    return (std::filesystem::path(::testing::TempDir()) / "wz_host_no_such_folder" / "module").string();
}

// A folder of its own below the test's temporary folder, removed with what it holds.
class TemporaryFolder
{
public:
    // The random number keeps runs that share the temporary folder apart, since a fixed name would
    // let one run delete the files of another.
    TemporaryFolder()
        : m_path(std::filesystem::path(::testing::TempDir()) / ("wz_host_" + std::to_string(std::random_device{}())))
    {
        // Throws when the folder cannot be created, so a test does not go on without it; a folder
        // that exists already is no error.
        std::filesystem::create_directories(m_path);
    }
    // One object answers for one folder: a copy's destructor would delete the files while the
    // other object still hands out paths to them.
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;
    ~TemporaryFolder()
    {
        // The overload with an error code reports a failed removal instead of throwing it. An
        // exception that left this destructor would end the whole test program.
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }

    // An empty name gives the folder itself with a separator at its end, which the test of broken
    // settings uses. An absolute name would replace the folder altogether, so names have to be
    // relative.
    std::filesystem::path operator/(const std::filesystem::path& name) const
    {
        return m_path / name;
    }

private:
    std::filesystem::path m_path;
};

std::string Contents(const std::filesystem::path& file)
{
    // Binary mode keeps line ends untranslated, so the size of an image is its exact byte count on
    // every system. A file that cannot be opened reads as an empty string, and the caller's
    // expectation then fails on it.
    std::ifstream stream(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
}

// Nothing traces on the way, whatever the level: standard error stays empty.
TEST(WzHost, CreatesTheIcuInitializerAsksForAnUnknownClassAndUnloads)
{
    // The first round passes no arguments at all, the second asks for tracing at level 800; both
    // have to print the same lines.
    for (const std::vector<std::string>& arguments : {std::vector<std::string>{}, {"--trace", "800"}}) {
        const auto run = WzHost(arguments);
        EXPECT_EQ(run.exitStatus, 0) << run.err;
        // ElementsAre fixes the number of lines and their order, so the object has to be released
        // before the memory check and the memory check has to come before the unloading. The first
        // line is matched by its beginning alone.
        EXPECT_THAT(Lines(run.out),
                    ElementsAre(StartsWith("loaded the module "), "class 0xCBC3A783: factory, result 0x00000000",
                                "created 0xC74D82F3, result 0x00000000", "Initialize: result 0x00000000",
                                "the module may not unload while the initializer lives",
                                "released the initializer: the module may unload",
                                "class 0x00000000: no factory, result 0x80000043",
                                "no block of the host's memory is left", "unloaded: the library has left the process"));
        EXPECT_EQ(run.err, "");
    }
}

// A module named without a folder is the file in the working folder, not one that the system's
// library search happens to find.
TEST(WzHost, FindsAModuleNamedWithoutAFolderInTheWorkingFolder)
{
    // The child starts in the module's folder and gets the bare file name: for /a/b/module.so it
    // would run in /a/b with `--module module.so`.
    const std::filesystem::path module = WZ_MODULE_PATH;
    const auto run = RunProgram(WZ_HOST_PATH, {"--module", module.filename().string()}, module.parent_path().string());
    EXPECT_EQ(run.exitStatus, 0) << run.err;
}

// With SIGCHLD ignored the system reaps the child itself and its status is lost. A system without
// the signal keeps the status of every child.
TEST(WzHost, ARunWhoseStatusIsLostIsNoSuccess)
{
#if defined(SIGCHLD)
    // The setting holds for the whole test process, so the old handler is kept and put back below.
    // Otherwise later tests in this process would lose the status of their children as well.
    const auto previous = std::signal(SIGCHLD, SIG_IGN);
    // The run itself would succeed; what has to throw is the collecting of its status.
    // EXPECT_THROW does not leave the test when it fails, so the handler is restored either way.
    EXPECT_THROW(WzHost({"--help"}), std::system_error);
    std::signal(SIGCHLD, previous);
#else
    GTEST_SKIP() << "no SIGCHLD on this system";
#endif
}

TEST(WzHost, HelpSaysWhatItDoesAndHowToCallIt)
{
    const auto run = WzHost({"--help"});
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_THAT(run.out, HasSubstr("Usage: wz_host"));
    EXPECT_THAT(run.out, HasSubstr("--module FILE"));
    EXPECT_THAT(run.out, HasSubstr("--trace LEVEL"));
    EXPECT_THAT(run.out, HasSubstr("Exit status"));
}

// The run command of the README, with its URLs on the command line and on standard input.
TEST(WzHostCheck, PassesTheGoodUrlAndBlocksTheMalwareOne)
{
    // An output line has three fields parted by tabs: the verdict, the feature that blocked or
    // "-", and the URL. The matcher is shared because both ways of giving the URLs must lead to
    // the same lines.
    const auto lines =
        ElementsAre("pass\t-\thttp://www.example.org/", "block\tanti-malware\thttp://malware.example.com/");
    const auto given = WzHost({"check", "http://www.example.org/", "http://malware.example.com/"});
    EXPECT_EQ(given.exitStatus, 0) << given.err;
    EXPECT_THAT(Lines(given.out), lines);
    EXPECT_EQ(given.err, "");

    // A line of standard input is a URL, optionally followed by a tab and the referer, and by
    // another tab and the content type. The first line uses the short form and the second the full
    // one; the output repeats the URL alone.
    const auto read = WzHostReading("http://www.example.org/\nhttp://malware.example.com/\thttp://www.example.org/"
                                    "\ttext/plain\n",
                                    {"check", "-"});
    EXPECT_EQ(read.exitStatus, 0) << read.err;
    EXPECT_THAT(Lines(read.out), lines);
    EXPECT_EQ(read.err, "");
}

TEST(WzHostCheck, PassesTheGoodUrlAndBlocksThePhishingOne)
{
    const auto run =
        WzHost({"check", "--features", "anti-phishing", "http://www.example.org/", "http://phishing.example.com/"});
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_THAT(Lines(run.out),
                ElementsAre("pass\t-\thttp://www.example.org/", "block\tanti-phishing\thttp://phishing.example.com/"));
    EXPECT_EQ(run.err, "");
}

// Advertising is judged by the page that asked for it: without a referer it passes.
TEST(WzHostCheck, BlocksAnAdvertisementOfAPageWithAStubImage)
{
    // Declared before the run so that the folder outlives both the child and the reading of the
    // page.
    const TemporaryFolder folder;
    const auto page = folder / "page.gif";
    // Both URLs share host and referer and differ in the path, so the pass of /ok/b.png shows that
    // the host name alone does not decide.
    const auto run = WzHost({"check", "--features", "anti-banner", "--referer", "http://www.example.org/", "--page",
                             page.string(), "http://ads.example.net/ok/b.png", "http://ads.example.net/b.png"});
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_THAT(Lines(run.out), ElementsAre("pass\t-\thttp://ads.example.net/ok/b.png",
                                            "block\tanti-banner\thttp://ads.example.net/b.png"));
    // The file now holds the body served in place of the advertisement: a GIF of 43 bytes, not an
    // HTML page.
    const std::string image = Contents(page);
    EXPECT_EQ(image.size(), 43U);
    EXPECT_THAT(image, StartsWith("GIF89a"));

    // The same URL twice, first without a referer and then with one, so the differing verdicts
    // come from what follows the URL on the line. No --features is given here: the advertisement
    // filter is on by default.
    const auto read =
        WzHostReading("http://ads.example.net/b.png\nhttp://ads.example.net/b.png\thttp://www.example.org/"
                      "\timage/png\n",
                      {"check", "-"});
    EXPECT_EQ(read.exitStatus, 0) << read.err;
    EXPECT_THAT(Lines(read.out), ElementsAre("pass\t-\thttp://ads.example.net/b.png",
                                             "block\tanti-banner\thttp://ads.example.net/b.png"));
}

// Every feature word of the help is one that --features takes.
TEST(WzHostCheck, NamesEveryFeatureAndTakesEachOfThem)
{
    const auto help = WzHost({"check", "--help"});
    EXPECT_EQ(help.exitStatus, 0);
    // The words stand here and again in the loop below; a new feature has to be added to both
    // lists, or it is named without being tried.
    EXPECT_THAT(help.out, HasSubstr("Known: anti-malware, anti-phishing, anti-banner, site-blocker, harmful, adware, "
                                    "arenix, dnt"));

    for (const char* feature :
         {"anti-malware", "anti-phishing", "anti-banner", "site-blocker", "harmful", "adware", "arenix", "dnt"}) {
        // Each word is tried alone with a URL that no feature blocks, so a word that was not taken
        // shows as a failed exit status.
        const auto run = WzHost({"check", "--features", feature, "http://www.example.org/"});
        EXPECT_EQ(run.exitStatus, 0) << feature << ": " << run.err;
        EXPECT_THAT(Lines(run.out), ElementsAre("pass\t-\thttp://www.example.org/")) << feature;
    }
    // Several features go into one argument, joined by commas without spaces.
    const auto all = WzHost({"check", "--features", "site-blocker,harmful,adware,arenix", "http://www.example.org/"});
    EXPECT_EQ(all.exitStatus, 0) << all.err;
    EXPECT_EQ(all.err, "");
}

// The four sites that the cloud puts in a blocked category, each blocked by its feature.
TEST(WzHostCheck, BlocksEachCategorySiteByItsFeature)
{
    // The four blocked sites come in the order of the features, and the output keeps the order of
    // the URLs. The last site belongs to no category and shows that the four features together do
    // not block everything.
    const auto run = WzHost({"check", "--features", "site-blocker,harmful,adware,arenix",
                             "http://prohibited.example.com/", "http://harmful.example.com/",
                             "http://adware.example.com/", "http://arenix.example.com/", "http://www.example.org/"});

    EXPECT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_THAT(Lines(run.out),
                ElementsAre("block\tsite-blocker\thttp://prohibited.example.com/",
                            "block\tharmful\thttp://harmful.example.com/", "block\tadware\thttp://adware.example.com/",
                            "block\tarenix\thttp://arenix.example.com/", "pass\t-\thttp://www.example.org/"));
}

// The sample trackers of a page: one blocked on its request, one on its response; the page's own
// request passes.
TEST(WzHostCheck, BlocksTheTrackersOfAPageByDoNotTrack)
{
    const auto run =
        WzHost({"check", "--features", "dnt", "--referer", "http://www.example.org/news?id=1",
                "http://tracker.example.net/t.gif", "http://pixel.example.net/p.gif", "http://www.example.org/a"});

    EXPECT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_THAT(Lines(run.out),
                ElementsAre("block\tdnt\thttp://tracker.example.net/t.gif",
                            "block\tdnt\thttp://pixel.example.net/p.gif", "pass\t-\thttp://www.example.org/a"));
}

// A fully qualified name, with the root's dot, is the same site: every feature judges it as the
// name without the dot, whichever of the host's tables knows the name.
TEST(WzHostCheck, JudgesANameWithTheRootDotAsTheName)
{
    const std::vector<std::string> names = {
        "www.example.org",        "malware.example.com", "cloud-malware.example.com", "phishing.example.com",
        "prohibited.example.com", "harmful.example.com", "adware.example.com",        "arenix.example.com",
        "ads.example.net",        "tracker.example.net"};
    std::string plain;
    std::string rooted;
    for (const std::string& name : names) {
        plain += "http://" + name + "/b.gif\thttp://www.example.org/\n";
        rooted += "http://" + name + "./b.gif\thttp://www.example.org/\n";
    }

    const auto expected = WzHostReading(plain, {"check", "-"});
    const auto run = WzHostReading(rooted, {"check", "-"});

    // Stops here on a failed run, since comparing its partial output would only add noise.
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    std::string undotted = run.out;
    // Takes the root's dot out of the echoed URLs, so "example.net./b.gif" becomes
    // "example.net/b.gif". The dot in "b.gif" stays, as no slash follows it. The search goes on
    // from the erased place, where the slash now stands.
    for (std::size_t dot = undotted.find("./"); dot != std::string::npos; dot = undotted.find("./", dot)) {
        undotted.erase(dot, 1);
    }
    EXPECT_EQ(undotted, expected.out);
    // Equal outputs alone would also come from a host that passes everything. This line makes sure
    // that the malware site was really judged.
    EXPECT_THAT(Lines(expected.out), Not(Contains(StartsWith("pass\t-\thttp://malware"))));
}

TEST(WzHostCheck, FiltersNothingWithoutTheFeature)
{
    // An empty value is accepted and means no feature, unlike an empty word within a list such as
    // ",anti-malware", which is refused.
    const auto run = WzHost({"check", "--features", "", "http://malware.example.com/"});
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_THAT(Lines(run.out), ElementsAre("pass\t-\thttp://malware.example.com/"));
}

// The page's marker names the feature and the source that blocked. Anti-phishing alone lets
// malware through.
TEST(WzHostCheck, SavesThePageThatTheClientGot)
{
    struct Page
    {
        // Null for all of them.
        const char* features;
        const char* url;
        const char* marker;
    };
    const TemporaryFolder folder;
    // One file serves all six rounds, so a run has to replace what the round before left. The
    // third round would fail on the block page of the second if the file stayed as it was.
    const auto page = folder / "page.html";
    // The end of the example server's own page, which the client gets when nothing blocks.
    constexpr const char* ServerPageEnd = "<p>An example page.</p></body></html>";
    for (const Page& expected :
         {Page{nullptr, "http://malware.example.com/", "<!-- ZT-WZ-ResponseTemplate AntiMalwareDatabase -->"},
          Page{nullptr, "http://cloud-malware.example.com/", "<!-- ZT-WZ-ResponseTemplate AntiMalwareCloud -->"},
          Page{nullptr, "http://www.example.org/", ServerPageEnd},
          Page{"anti-phishing", "http://phishing.example.com/", "<!-- ZT-WZ-ResponseTemplate AntiPhishingDatabase -->"},
          Page{"anti-phishing", "http://cloud-phishing.example.com/",
               "<!-- ZT-WZ-ResponseTemplate AntiPhishingCloud -->"},
          Page{"anti-phishing", "http://malware.example.com/", ServerPageEnd}}) {
        std::vector<std::string> arguments{"check", "--page", page.string(), expected.url};
        if (expected.features != nullptr) {
            // The option goes right behind "check", giving `check --features anti-phishing --page
            // FILE URL`, because it belongs to that command and has to stay ahead of the URL.
            arguments.insert(arguments.begin() + 1, {"--features", expected.features});
        }
        const auto run = WzHost(arguments);
        EXPECT_EQ(run.exitStatus, 0) << run.err;
        EXPECT_THAT(Contents(page), EndsWith(expected.marker)) << expected.url;
    }
}

// The data folder and the page file by paths with letters beyond ASCII and the system's code page:
// the block page comes from the folder's templates and lands in the file.
TEST(WzHostCheck, TakesPathsWithLettersBeyondAscii)
{
    const TemporaryFolder folder;
    const std::filesystem::path data = folder / std::filesystem::path(u8"d\u00e4t\u00e4-\u30c7\u30fc\u30bf");
    const std::filesystem::path page = data / std::filesystem::path(u8"s\u00e9ite.html");
    // The copy creates the data folder, and the page file is to be written into that same folder,
    // so this has to happen before the host runs.
    std::filesystem::copy(WZ_HOST_DATA_PATH, data, std::filesystem::copy_options::recursive);
    // Hands over the path's UTF-8 bytes unchanged as char. path.string() would convert to the
    // system's code page on Windows, which may lack these letters.
    const auto utf8 = [](const std::filesystem::path& path) {
        const std::u8string text = path.u8string();
        return std::string(text.begin(), text.end());
    };

    const auto run = WzHost({"check", "--data", utf8(data), "--page", utf8(page), "http://malware.example.com/"});
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_THAT(Lines(run.out), ElementsAre("block\tanti-malware\thttp://malware.example.com/"));
    // The file is opened through the path object and not through the UTF-8 text, so it is found
    // only if the host understood the argument as the same name.
    EXPECT_THAT(Contents(page), EndsWith("<!-- ZT-WZ-ResponseTemplate AntiMalwareDatabase -->"));
}

TEST(WzHostCheck, RefusesADataFolderWhoseSettingsCannotBeUsed)
{
    struct Broken
    {
        const char* json;
        const char* saying;
    };
    const TemporaryFolder folder;
    // The first text breaks off in the middle of the JSON, and the message gives the line number.
    // The second is well-formed but holds an unknown setting, and the message gives its place
    // among the settings instead.
    for (const Broken& broken :
         {Broken{"{\"dns\": ", "host.json:1: "}, Broken{R"({"antiMalware": {"sendMalware": true}})",
                                                        "host.json: antiMalware: sendMalware: no such setting"}}) {
        // The stream is a temporary that ends with this statement, so the text is written out and
        // the file closed before the host starts. Opening it also empties the file, which removes
        // the text of the round before.
        std::ofstream(folder / "host.json", std::ios::binary) << broken.json;
        const auto run = WzHost({"check", "--data", (folder / "").string(), "http://www.example.org/"});
        // Status 2 and no output: the settings are refused before any URL gets a verdict.
        EXPECT_EQ(run.exitStatus, 2);
        EXPECT_EQ(run.out, "");
        ASSERT_THAT(Lines(run.err), SizeIs(1)) << run.err;
        EXPECT_THAT(run.err, HasSubstr(broken.saying));
    }
}

// One request through the proxy on `port` and every byte of its answer; the proxy closes the
// connection after it.
std::string AskThroughProxy(const std::string& port, const std::string& request)
{
    namespace asio = boost::asio;
    // The calls below block, so the context is needed for the socket but never run.
    asio::io_context context;
    asio::ip::tcp::socket socket(context);
    socket.connect({asio::ip::address_v4::loopback(), static_cast<std::uint16_t>(std::stoi(port))});
    asio::write(socket, asio::buffer(request));
    std::string answer;
    // The end of the connection is reported as an error, and here it is the normal way to finish.
    // The overload without an error code would throw it and lose the answer. Other errors end the
    // reading too, leaving the bytes that came so far.
    boost::system::error_code end;
    asio::read(socket, asio::dynamic_buffer(answer), end);
    return answer;
}

// The port of the address that `wz_host proxy` prints first, "127.0.0.1:PORT".
std::string PortOf(const std::optional<std::string>& address)
{
    // ASSERT macros cannot be used in a function that returns a value, so a missing address is
    // recorded as a failure and the function goes on with an empty text.
    EXPECT_TRUE(address.has_value()) << "no address came";
    const std::string text = address.value_or("");
    EXPECT_THAT(text, StartsWith("127.0.0.1:"));
    const std::string port = text.substr(text.find(':') + 1);
    EXPECT_TRUE(!port.empty() && std::all_of(port.begin(), port.end(), [](char c) { return c >= '0' && c <= '9'; }))
        << text;
    // An empty text would make std::stoi throw in AskThroughProxy; "0" at least is a number.
    return port.empty() ? "0" : port;
}

// The proxy says where it listens, writes a line for each exchange, and on SIGTERM or SIGINT
// stops in order: the host lets go of the module's objects and the module unloads.
TEST(WzHostProxy, SaysWhereItListensJudgesARequestAndStopsOnASignal)
{
    for (const int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal);
        // Port 0 lets the system choose a free port, so test runs beside each other do not
        // collide. A new proxy is started for each signal.
        wz::testing::RunningProgram proxy(WZ_HOST_PATH, {"proxy", "--port", "0"});
        // Reading the address first also makes the test wait until the proxy has a port to connect
        // to.
        const std::string port = PortOf(proxy.ReadLine());

        // An advertisement gets its stub at the request: no origin is needed.
        const std::string answer =
            AskThroughProxy(port, "GET http://ads.example.net/b.png HTTP/1.1\r\nHost: ads.example.net\r\n"
                                  "Referer: http://www.example.org/\r\nConnection: close\r\n\r\n");
        EXPECT_THAT(answer, StartsWith("HTTP/1.1 200 OK\r\n"));
        EXPECT_THAT(answer, HasSubstr("\r\n\r\nGIF89a"));
        EXPECT_EQ(proxy.ReadLine(), "block\tanti-banner\thttp://ads.example.net/b.png");

        // Sent only after the line of the exchange has been read, so the stop does not cut into a
        // request.
        proxy.Signal(signal);
        const auto run = proxy.Wait();
        EXPECT_EQ(run.exitStatus, 0) << run.err;
        // The address and the exchange were taken by ReadLine already; nothing more may have been
        // printed on the way out.
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, "");
    }
}

TEST(WzHostProxy, SaysInOneLineThatItsPortIsTaken)
{
    // This proxy has to stay alive while the second one starts, as it is the one that holds the
    // port. Reading its address makes sure that the port is taken by then.
    wz::testing::RunningProgram first(WZ_HOST_PATH, {"proxy", "--port", "0", "--features", ""});
    const std::string port = PortOf(first.ReadLine());

    const auto second = WzHost({"proxy", "--port", port, "--features", ""});
    EXPECT_EQ(second.exitStatus, 2);
    EXPECT_EQ(second.out, "");
    EXPECT_THAT(wz::testing::Lines(second.err), ElementsAre("wz_host: 127.0.0.1:" + port + ": address in use"));
}

// One command line that the host has to refuse, with what its message must and must not contain.
struct UsageError
{
    // Becomes a part of the test's name, so it has to be unique in the table and made of letters,
    // digits and underscores.
    const char* name;
    std::vector<std::string> arguments;
    // A std::string because some messages are put together at run time from the path that
    // MissingModule returns.
    std::string saying;
    const char* notSaying = nullptr; // what would mean that the wrong fault was found
};

// GoogleTest finds this by the argument's namespace and shows the case by its name; without it a
// failure would print the raw bytes of the structure.
void PrintTo(const UsageError& error, std::ostream* out)
{
    *out << error.name;
}

class WzHostRefuses : public ::testing::TestWithParam<UsageError>
{};

TEST_P(WzHostRefuses, WithOneLineAndStatusTwo)
{
    const auto run = WzHost(GetParam().arguments);
    EXPECT_EQ(run.exitStatus, 2);
    EXPECT_EQ(run.out, "");
    // Exactly one line: a usage text or a second message after the fault would fail here.
    ASSERT_THAT(Lines(run.err), SizeIs(1)) << run.err;
    EXPECT_THAT(run.err, StartsWith("wz_host: "));
    EXPECT_THAT(run.err, HasSubstr(GetParam().saying));
    if (GetParam().notSaying != nullptr) {
        EXPECT_THAT(run.err, Not(HasSubstr(GetParam().notSaying)));
    }
}

// MissingModule and BrokenModule start with the same words; the broken one exists, so its message
// must not say "no such file". WZ_BROKEN_MODULE_PATH is joined to the literals beside it and
// therefore has to be a string literal itself. The lambda at the end names each test after its
// case.
INSTANTIATE_TEST_SUITE_P(
    Cases, WzHostRefuses,
    ::testing::Values(
        UsageError{"UnknownOption", {"--frobnicate"}, "--frobnicate"},
        UsageError{"OptionWithoutValue", {"--module"}, "--module"},
        UsageError{"TraceLevelNotANumber", {"--trace", "errors"}, "--trace"},
        UsageError{"MissingModule",
                   {"--module", MissingModule()},
                   "cannot load the module " + MissingModule() + ": no such file"},
        UsageError{"BrokenModule",
                   {"--module", WZ_BROKEN_MODULE_PATH},
                   "cannot load the module " WZ_BROKEN_MODULE_PATH ": ",
                   "no such file"},
        UsageError{"LibraryWithoutExports", {"--module", WZ_NO_EXPORTS_PATH}, "does not export oxaGetObjectFactory"},
        UsageError{"CheckWithoutUrls", {"check"}, "urls is required"},
        UsageError{"UnknownFeature",
                   {"check", "--features", "anti-malware,anti-frobnication", "http://www.example.org/"},
                   "no such feature: \"anti-frobnication\""},
        UsageError{"EmptyFeature",
                   {"check", "--features", ",anti-malware", "http://www.example.org/"},
                   "no such feature: \"\""},
        UsageError{"NoWebUrl", {"check", "http://www.example.org/", "ftp://example.com/"}, "ftp://example.com/"},
        UsageError{"StandardInputBesideUrls", {"check", "-", "http://www.example.org/"}, "standard input"},
        UsageError{"ProxyUnknownFeature", {"proxy", "--features", "frobnication"}, "no such feature: \"frobnication\""},
        UsageError{"ProxyMissingModule",
                   {"proxy", "--module", MissingModule()},
                   "cannot load the module " + MissingModule() + ": no such file"}),
    [](const ::testing::TestParamInfo<UsageError>& test) { return test.param.name; });

} // namespace
