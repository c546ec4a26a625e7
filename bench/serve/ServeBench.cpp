// Replays a dealers' morning against the maker's servers on loopback and prints the figures: each dealer probes the
// catalog server, asks for the four feeds since its last update, fetches the thumbnails of its changes and the
// update control file with its signature. The master has 20,000 items and 60 evening publications; the dealers'
// last updates are spread over them (most synchronised the morning before). Measured for one velkorn-server, two
// behind nginx without cache, two behind nginx with cache, and nginx serving static files of the same sizes (the
// limit): requests per second and the median and 99th percentile per kind of request, saturated and at a steady
// 200 requests per second, the feeds alone from nginx's cache and as files, and the resident memory of every server
// over its run (after each has made every feed of the morning once); and one server that makes every feed anew.
// Bounded: about 95 s with the default 6 s a run.
//
//   velkorn-bench-serve [WORK_DIR] [--seconds S] [--lanes N]
//   (the 20,000-item catalog and the master made from it are kept in WORK_DIR)

#include "LoadGenerator.h"

#include "BenchSupport.h"
#include "MasterCatalog.h"

#include "catalog/CatalogDatabase.h"
#include "platform/EngineConfiguration.h"
#include "support/CatalogServer.h"
#include "support/LoopbackPort.h"
#include "support/NginxProcess.h"
#include "support/SignedRelease.h"
#include "sync/FeedDate.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QSqlQuery>

#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <map>
#include <memory>
#include <set>
#include <thread>

namespace {

enum Kind
{
    Probe,
    Feed,
    Thumbnail,
    Control,
    Signature,
    Kinds
};
const char* const kKindNames[Kinds] = {"probe", "feed", "thumbnail", "control", "signature"};

const int kPublications = 60;
const int kItemsPerPublication = 40;
const int kDeletionsPerPublication = 2;
const QDateTime kFirstPublication(QDate(2030, 1, 1), QTime(18, 0), Qt::UTC);

double loadAverage()
{
    double load[1] = {0};
    return ::getloadavg(load, 1) == 1 ? load[0] : -1;
}

void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
}

// The master: the 20,000-item catalog with every item last changed long ago, then 60 evening publications of 40
// changed and 2 deleted items each, a day apart. Made once and kept.
QString prepareMaster(const QString& work)
{
    const QString master = work + "/serve-master-20000.gdb";
    if (QFileInfo::exists(master))
        return master;
    const QString source = bench::defaultBenchCatalog();
    const QString making = master + ".making";
    QFile::remove(making);
    if (!QFile::copy(source, making))
        qFatal("cannot copy %s", qPrintable(source));
    QFile::setPermissions(making, QFile::ReadOwner | QFile::WriteOwner);
    ensureDeletedItemTable(making);
    std::printf("making the master's publications ...\n");
    {
        QSqlDatabase db = catalog::openDatabase(making, "serve-master");
        db.transaction();
        catalog::runQuery(db, "update item set update_time = '2029-06-01 12:00:00'");
        QRandomGenerator random(19);
        QList<int> deleted;
        for (int p = 0; p < kPublications; ++p) {
            const QDateTime stamp = kFirstPublication.addDays(p);
            for (int i = 0; i < kItemsPerPublication + kDeletionsPerPublication; ++i) {
                int id = 0;
                do
                    id = int(random.bounded(1, 20001));
                while (deleted.contains(id));
                if (i < kItemsPerPublication) {
                    catalog::runQuery(db,
                                      "update item set update_time = ?, total_weight = total_weight + 0.1 where id = ?",
                                      {stamp, id});
                    continue;
                }
                deleted << id;
                for (const char* table : {"item where id", "item_code where item_id", "item_pictures where item_id"})
                    catalog::runQuery(db, QStringLiteral("delete from %1 = ?").arg(QLatin1String(table)), {id});
                catalog::runQuery(db, "insert into deleted_item (id, delete_time) values (?, ?)", {id, stamp});
            }
        }
        db.commit();
    }
    catalog::closeDatabase("serve-master");
    const QString problem = ensureFeedIndexes(catalog::CatalogLocation::localFile(making));
    if (!problem.isEmpty())
        qFatal("cannot index the master: %s", qPrintable(problem));
    QFile::rename(making, master);
    return master;
}

QStringList pictureNames(const QString& master)
{
    QStringList names;
    {
        QSqlQuery q = catalog::runQuery(catalog::openDatabase(master, "serve-pictures"),
                                        "select distinct picture_url from item_pictures");
        while (q.next())
            names << q.value(0).toString();
    }
    catalog::closeDatabase("serve-pictures");
    return names;
}

// A dealer's last update: most synchronised yesterday morning (before last evening's publication), some days or
// weeks ago, a few two months ago, and some already today.
int lastPublicationSeen(QRandomGenerator& random)
{
    const int roll = int(random.bounded(100));
    if (roll < 5)
        return kPublications - 1;
    if (roll < 65)
        return kPublications - 2;
    if (roll < 85)
        return kPublications - 2 - int(random.bounded(1, 6));
    if (roll < 95)
        return kPublications - 2 - int(random.bounded(6, 29));
    return int(random.bounded(0, kPublications - 30));
}

std::string utOf(int publication)
{
    return catalogsync::FeedDateText(kFirstPublication.addDays(publication)).replace(" ", "%20").toStdString();
}

// Where a configuration answers each kind of request.
struct Ports
{
    int catalog = 0;
    int update = 0;
    bool staticFeeds = false; // the limit: the feeds as static files of the same bytes
};

struct Morning
{
    std::vector<int> dealers; // the last publication each saw
    std::map<int, std::vector<std::string>> thumbnails;
    std::map<std::string, std::string> staticNames; // feed target -> static file
};

// A dealer's whole start, or (`feedsOnly`) just its four feed requests.
std::vector<LoadGenerator::Visit> visits(const Morning& morning, const Ports& ports, bool feedsOnly = false)
{
    const std::string auth = "Authorization: Basic dXBkYXRlOnJlZnJlc2h4\r\n"; // update:refreshx
    std::vector<LoadGenerator::Visit> out;
    for (int seen : morning.dealers) {
        LoadGenerator::Visit visit;
        visit.push_back({Probe, ports.catalog, ports.staticFeeds ? "/probe.txt" : "/", ""});
        for (int t = 1; t <= 4; ++t) {
            const std::string target = "/common/item.php?t=" + std::to_string(t) + "&ut=" + utOf(seen);
            visit.push_back({Feed, ports.catalog, ports.staticFeeds ? morning.staticNames.at(target) : target, ""});
        }
        if (feedsOnly) {
            visit.erase(visit.begin());
            out.push_back(std::move(visit));
            continue;
        }
        for (const std::string& name : morning.thumbnails.at(seen))
            visit.push_back({Thumbnail, ports.catalog, "/images/thumbs/" + name, ""});
        visit.push_back({Control, ports.update, "/velkorn.INF", auth});
        visit.push_back({Signature, ports.update, "/velkorn.INF.minisig", auth});
        out.push_back(std::move(visit));
    }
    return out;
}

double percentile(std::vector<double> values, double p)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, std::size_t(p * double(values.size())))];
}

long residentKb(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (status.open(QIODevice::ReadOnly))
        for (const QByteArray& line : status.readAll().split('\n'))
            if (line.startsWith("VmRSS:"))
                return line.mid(6).trimmed().split(' ').value(0).toLong();
    return 0;
}

// The resident memory of the servers, sampled every 200 ms while a configuration runs.
class MemorySampler
{
public:
    explicit MemorySampler(QList<qint64> pids) : m_pids(std::move(pids)), m_samples(std::size_t(m_pids.size()))
    {
        m_thread = std::thread([this] {
            while (!m_stop) {
                for (int i = 0; i < m_pids.size(); ++i)
                    m_samples[std::size_t(i)].push_back(residentKb(m_pids[i]));
                std::this_thread::sleep_for(std::chrono::milliseconds(200));
            }
        });
    }
    ~MemorySampler() { finish(); }
    void markWarm() { m_warm = m_samples.empty() ? 0 : m_samples[0].size(); }
    void finish()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
    }
    // "after warm-up / at most / at the end" per server; `flat` stays true while none grew by more than 10 % (and
    // 4 MB) from the end of its warm-up to the end of the run.
    QString report(bool& flat) const
    {
        QStringList parts;
        for (const std::vector<long>& s : m_samples) {
            if (s.empty())
                continue;
            const long warm = s[std::min(m_warm, s.size() - 1)];
            const long most = *std::max_element(s.begin() + long(std::min(m_warm, s.size() - 1)), s.end());
            const long last = s.back();
            flat = flat && last <= std::max(warm + 4096, long(warm * 1.1));
            parts << QStringLiteral("%1 / %2 / %3 MB")
                         .arg(warm / 1024.0, 0, 'f', 1)
                         .arg(most / 1024.0, 0, 'f', 1)
                         .arg(last / 1024.0, 0, 'f', 1);
        }
        return parts.join(QStringLiteral("; "));
    }

private:
    QList<qint64> m_pids;
    std::vector<std::vector<long>> m_samples;
    std::size_t m_warm = 0;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

struct Figures
{
    double all = 0;
    double feeds = 0;
    double worstP99 = 0;
    long failures = 0;
};

Figures print(const char* name, const LoadGenerator::Result& r)
{
    Figures f;
    f.all = r.seconds > 0 ? r.requests / r.seconds : 0;
    f.feeds = r.seconds > 0 ? double(r.latencies[Feed].size()) / r.seconds : 0;
    f.failures = r.failures;
    std::printf("%-34s %8.0f %8.0f ", name, f.all, f.feeds);
    for (int k = 0; k < Kinds; ++k) {
        const double p99 = percentile(r.latencies[std::size_t(k)], 0.99);
        f.worstP99 = std::max(f.worstP99, p99);
        std::printf(" %6.1f/%-6.1f", percentile(r.latencies[std::size_t(k)], 0.5), p99);
    }
    std::printf(" %6ld  load %.1f\n", r.failures, loadAverage());
    if (r.failures > 0) {
        std::printf("%-34s failed:", "");
        for (int k = 0; k < Kinds; ++k)
            if (r.failed[std::size_t(k)] > 0)
                std::printf(" %s %ld", kKindNames[k], r.failed[std::size_t(k)]);
        std::printf(" (the last: %s)\n", r.failure == 0 ? "no answer" : std::to_string(r.failure).c_str());
    }
    std::fflush(stdout);
    return f;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    platform::configureEngine();
    QString work = QDir::tempPath() + "/velkorn-bench";
    double seconds = 6;
    int lanes = 32;
    for (int i = 1; i < argc; ++i) {
        const QString a = QString::fromLocal8Bit(argv[i]);
        if (a == "--seconds" && i + 1 < argc)
            seconds = std::clamp(QString::fromLocal8Bit(argv[++i]).toDouble(), 1.0, 30.0);
        else if (a == "--lanes" && i + 1 < argc)
            lanes = std::clamp(QString::fromLocal8Bit(argv[++i]).toInt(), 1, 1000);
        else
            work = a;
    }
    QDir().mkpath(work);
    const double loadAtStart = loadAverage();
    const QString master = prepareMaster(work);

    QTemporaryDir dir;
    const QString root = dir.path();
    QDir().mkpath(root + "/thumbs");
    QDir().mkpath(root + "/update");
    QDir().mkpath(root + "/static/common");
    const QByteArray thumb(6 * 1024, 'j');
    for (const QString& name : pictureNames(master))
        writeBytes(root + "/thumbs/" + name, thumb);
    QByteArray control = "[update]\ndescr=Velkorn catalog 1.0.0\nnewversion=1.0.0\nlocalversion={APP}\\velkorn\n"
                         "[application]\nappupdate=1\nappname=velkorn\n[files]\ncount=0\n";
    writeBytes(root + "/update/velkorn.INF", control);
    if (!testsigning::signRelease(root + "/update/velkorn.INF") ||
        !testsigning::makeLoopbackCertificate(root + "/cert.pem", root + "/key.pem"))
        qFatal("cannot sign the control file or make a certificate");
    writeBytes(root + "/static/probe.txt", "Velkorn catalog server\n");

    Morning morning;
    QRandomGenerator random(7);
    for (int i = 0; i < 2000; ++i)
        morning.dealers.push_back(lastPublicationSeen(random));

    const QStringList serverArguments{"--quiet", "--update-dir", root + "/update"};
    std::printf("velkorn-bench-serve: a 20,000-item master with %d publications, %zu dealers; %d lanes, %.0f s each; "
                "load %.1f\n",
                kPublications, morning.dealers.size(), lanes, seconds, loadAtStart);
    std::printf("%-34s %8s %8s  %-13s %-13s %-13s %-13s %-13s %6s\n", "", "req/s", "feeds/s", "probe", "feed",
                "thumbnail", "control", "signature", "failed");
    std::printf("%-34s %8s %8s  (median/p99 ms of each kind)\n", "", "", "");

    bool flat = true;
    QStringList memory;
    Figures one, oneSteady, made, uncached, uncachedSteady, cached, cachedSteady, limit, cachedOnly, limitOnly;
    double visitsPerSecond = 0;
    {
        // One server on its own: the feeds, the thumbnails and the update folder.
        ServerProcess server(master, root + "/thumbs", serverArguments);
        // The thumbnails each dealer fetches, as its t=3 feed names them; and the feeds as static files.
        httplib::Client client("127.0.0.1", server.port());
        std::set<int> seen(morning.dealers.begin(), morning.dealers.end());
        for (int p : seen) {
            for (int t = 1; t <= 4; ++t) {
                const std::string target = "/common/item.php?t=" + std::to_string(t) + "&ut=" + utOf(p);
                const auto res = client.Get(target.c_str());
                if (!res || res->status != 200)
                    qFatal("no feed from the server");
                const std::string name = "/common/f" + std::to_string(t) + "-" + std::to_string(p) + ".xml";
                writeBytes(root + "/static" + QString::fromStdString(name), QByteArray::fromStdString(res->body));
                morning.staticNames[target] = name;
                if (t != 3)
                    continue;
                std::vector<std::string>& names = morning.thumbnails[p];
                for (size_t at = res->body.find("<pic>"); at != std::string::npos;
                     at = res->body.find("<pic>", at + 5)) {
                    const std::string name = res->body.substr(at + 5, res->body.find("</pic>", at) - at - 5);
                    if (std::find(names.begin(), names.end(), name) == names.end())
                        names.push_back(name);
                }
            }
        }
        LoadGenerator generator(visits(morning, {server.port(), server.port()}), Kinds);
        double perVisit = 0;
        for (const auto& v : visits(morning, {server.port(), server.port()}))
            perVisit += double(v.size());
        perVisit /= double(morning.dealers.size());
        visitsPerSecond = 200.0 / perVisit;
        MemorySampler sampler({server.pid()});
        generator.saturate(lanes, 2, 0, 0);
        sampler.markWarm();
        one = print("one velkorn-server", generator.saturate(lanes, 0, seconds, 1L << 40));
        oneSteady = print("  at 200 requests/s", generator.paced(visitsPerSecond, seconds, 512));
        sampler.finish();
        memory << "one velkorn-server: " + sampler.report(flat);
    }
    {
        // What the database itself gives: every feed made anew.
        QStringList arguments = serverArguments;
        arguments << "--feed-cache"
                  << "0";
        ServerProcess server(master, root + "/thumbs", arguments);
        LoadGenerator generator(visits(morning, {server.port(), server.port()}), Kinds);
        generator.saturate(lanes, 1, 0, 0);
        made = print("one velkorn-server, --feed-cache 0", generator.saturate(lanes, 0, seconds, 1L << 40));
    }
    {
        ServerProcess first(master, QString(), serverArguments);
        ServerProcess second(master, QString(), serverArguments);
        MemorySampler sampler({first.pid(), second.pid()});
        // Every feed of the morning once, as the first server had them while the static files were made.
        std::vector<std::thread> warming;
        for (const ServerProcess* server : {&first, &second})
            warming.emplace_back([&morning, port = server->port()] {
                httplib::Client client("127.0.0.1", port);
                for (const auto& [target, name] : morning.staticNames)
                    if (!client.Get(target.c_str()))
                        qFatal("no feed from the server");
            });
        for (std::thread& thread : warming)
            thread.join();
        const int staticPort = freeLoopbackPort();
        for (const bool cache : {false, true}) {
            const Ports ports{freeLoopbackPort(), freeLoopbackPort(), false};
            NginxProcess nginx({{"CATALOG_LISTEN", QStringLiteral("127.0.0.1:%1").arg(ports.catalog)},
                                {"UPDATE_LISTEN", QStringLiteral("127.0.0.1:%1").arg(ports.update)},
                                {"CERTIFICATE", root + "/cert.pem"},
                                {"CERTIFICATE_KEY", root + "/key.pem"},
                                {"SERVER_1", first.host()},
                                {"SERVER_2", second.host()},
                                {"THUMBS_DIR", root + "/thumbs"},
                                {"UPDATE_DIR", root + "/update"},
                                {"FEED_CACHE", cache ? "velkorn_feeds" : "off"}},
                               {ports.catalog, ports.update},
                               cache ? QStringLiteral("server {\n    listen 127.0.0.1:%1;\n    root %2/static;\n"
                                                      "    location /images/thumbs/ { alias %2/thumbs/; }\n"
                                                      "    location = /velkorn.INF { alias %2/update/velkorn.INF; }\n"
                                                      "    location = /velkorn.INF.minisig { alias "
                                                      "%2/update/velkorn.INF.minisig; }\n}\n")
                                           .arg(staticPort)
                                           .arg(root)
                                     : QString(),
                               2, false);
            LoadGenerator generator(visits(morning, ports), Kinds);
            generator.saturate(lanes, 2, 0, 0);
            if (!cache)
                sampler.markWarm();
            Figures& figures = cache ? cached : uncached;
            figures = print(cache ? "two behind nginx, cached" : "two behind nginx, no cache",
                            generator.saturate(lanes, 0, seconds, 1L << 40));
            (cache ? cachedSteady : uncachedSteady) =
                print("  at 200 requests/s", generator.paced(visitsPerSecond, seconds, 512));
            if (cache) {
                LoadGenerator statics(visits(morning, {staticPort, staticPort, true}), Kinds);
                statics.saturate(lanes, 1, 0, 0);
                limit = print("nginx, static files (the limit)", statics.saturate(lanes, 0, seconds, 1L << 40));
                // The feeds on their own: the cache against the same bytes as files, without the rest of the start.
                LoadGenerator cachedFeeds(visits(morning, ports, true), Kinds);
                cachedFeeds.saturate(lanes, 1, 0, 0);
                cachedOnly = print("feeds only, nginx cache", cachedFeeds.saturate(lanes, 0, seconds / 2, 1L << 40));
                LoadGenerator staticFeeds(visits(morning, {staticPort, staticPort, true}, true), Kinds);
                staticFeeds.saturate(lanes, 1, 0, 0);
                limitOnly = print("feeds only, static files", staticFeeds.saturate(lanes, 0, seconds / 2, 1L << 40));
            }
        }
        sampler.finish();
        memory << "two velkorn-servers: " + sampler.report(flat);
    }
    std::printf("memory (after warm-up / at most / at the end): %s\n", qPrintable(memory.join("; ")));

    const auto verdict = [](bool pass) { return pass ? "PASS" : "MISS"; };
    const long failures = one.failures + oneSteady.failures + made.failures + uncached.failures +
                          uncachedSteady.failures + cached.failures + cachedSteady.failures + limit.failures +
                          cachedOnly.failures + limitOnly.failures;
    std::printf("targets (load %.1f at the start, %.1f now):\n", loadAtStart, loadAverage());
    std::printf("  cached feed requests within 2x of the static-file limit: feeds only %.0f/s against %.0f/s  %s "
                "(in the whole start %.0f/s against %.0f/s)\n",
                cachedOnly.feeds, limitOnly.feeds, verdict(cachedOnly.feeds * 2 >= limitOnly.feeds), cached.feeds,
                limit.feeds);
    std::printf("  uncached feed requests >= 300/s: one server %.0f/s, two behind nginx %.0f/s  %s (every feed made "
                "anew: %.0f/s)\n",
                one.feeds, uncached.feeds, verdict(std::min(one.feeds, uncached.feeds) >= 300), made.feeds);
    const auto steady = [&](const char* name, const Figures& f) {
        std::printf("  p99 under 100 ms at 200 requests/s, %s: worst kind %.1f ms  %s\n", name, f.worstP99,
                    verdict(f.worstP99 < 100));
    };
    steady("one server", oneSteady);
    steady("two behind nginx, no cache", uncachedSteady);
    steady("two behind nginx, cached", cachedSteady);
    std::printf("  memory of each server flat over the run  %s\n", verdict(flat));
    std::printf("  every request answered: %ld failed  %s\n", failures, verdict(failures == 0));
    return 0;
}
