// Feeds randomly damaged data files to the loaders and saves the result
// again; meant to run under the sanitizer build. Usage:
//   bench_store_fuzz_readers [rounds] [seed]
#include "platform/DeviceFs.h"
#include "platform/Platform.h"
#include "store/CCatalog.h"
#include "store/CCustomerData.h"
#include "store/CPlantConfig.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <random>

namespace {

// Device paths use backslashes and are resolved by the installed DeviceFs under its root.
const QString kWork = QStringLiteral("\\Linen_XML\\");

// Seed texts: one of each kind of file, as the program writes them.
void Seeds(QByteArray* catalog, QByteArray* custData, QByteArray* products) {
    // The seeds come from the program's own writers, so each round starts from valid text; the
    // name with & and < exercises escaping.
    CCatalog cat;
    auto cust = std::make_unique<CCustomer>();
    cust->CustNr = 1045;
    cust->CustID = 501;
    cust->CustName = QStringLiteral("A&B <x>");
    auto day = std::make_unique<CDay>();
    day->DayNr = 3;
    day->AddRoute(QStringLiteral("R7"), QStringLiteral("Route 7"), 9001, QString(),
                  QStringLiteral("N"), 2);
    cust->AddDay(std::move(day));
    cat.AddCustomer(std::move(cust));
    *catalog = BuildCatalogText(cat).toLatin1();

    CCustomerData data;
    data.RouteCode = QStringLiteral("R7");
    data.CustNr = 1045;
    data.DayNr = 3;
    auto dept = std::make_unique<CDept>();
    dept->DeptID = 12;
    auto cp = std::make_unique<CCP>();
    cp->CPID = 40;
    cp->AddProduct(301, QStringLiteral("SH"), QStringLiteral("Sheet"), QStringLiteral("L"),
                   QString(), QStringLiteral("N"), 40, QStringLiteral("12"), QStringLiteral("N"),
                   30, -1);
    *products = BuildProductsText(*cp).toLatin1();
    // Moved only after its product text has been built, since cp is empty afterwards.
    dept->AddCP(std::move(cp));
    data.AddDept(std::move(dept));
    *custData = BuildCustomerDataText(data).toLatin1();
}

// Applies 1 to 8 random edits: overwrite one byte from the alphabet, delete up to 16 bytes, insert
// a copy of up to 40 bytes from elsewhere, or cut the rest off; the loop stops early once the text
// is empty.
QByteArray Damage(QByteArray bytes, std::mt19937& rng) {
    const char alphabet[] = "<>/&;\"'=!?[]-\\:*0123456789e.nai \r\n\t\xff\x00";
    const int edits = 1 + static_cast<int>(rng() % 8);
    for (int k = 0; k < edits && !bytes.isEmpty(); ++k) {
        const qsizetype at = static_cast<qsizetype>(rng() % bytes.size());
        switch (rng() % 4) {
            case 0:
                // sizeof alphabet - 1 leaves out the literal's terminating zero.
                bytes[at] = alphabet[rng() % (sizeof alphabet - 1)];
                break;
            case 1:
                bytes.remove(at, 1 + static_cast<qsizetype>(rng() % 16));
                break;
            case 2:
                // mid gives fewer than 40 bytes when the start is near the end.
                bytes.insert(at, bytes.mid(static_cast<qsizetype>(rng() % bytes.size()), 40));
                break;
            default:
                // at is below size, so this always shortens the text, and at 0 it empties it.
                bytes.truncate(at);
        }
    }
    return bytes;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 300;
    // A fixed default seed makes a failing run repeatable; pass the same seed to replay it.
    std::mt19937 rng(argc > 2 ? static_cast<unsigned>(std::atoi(argv[2])) : 1u);
    QTemporaryDir dir;
    const QString root = dir.path() + QStringLiteral("/root");
    DeviceFs fs(root);
    Platform::Install(&fs, nullptr, nullptr, nullptr);
    QDir().mkpath(fs.hostPath(QStringLiteral("\\Linen_XML\\Backup_XML")));

    QByteArray catalog, custData, products;
    Seeds(&catalog, &custData, &products);
    int loaded = 0;
    for (int round = 0; round < rounds; ++round) {
        fs.writeAtomically(kWork + QStringLiteral("Catalog.xml"), Damage(catalog, rng));
        fs.writeAtomically(kWork + QStringLiteral("Config.xml"), Damage(catalog, rng));
        fs.writeAtomically(kWork + QStringLiteral("3_1045_R7.xml"), Damage(custData, rng));
        fs.writeAtomically(kWork + QStringLiteral("3_1045_R7_12_40.xml"), Damage(products, rng));

        CCatalog cat;
        cat.LoadCatalog();
        // Saved under another name, so the loaded result goes through the writer without replacing
        // the damaged input.
        cat.SaveCatalog(kWork + QStringLiteral("Catalog2.xml"));
        CPlantConfig config;
        config.LoadConfig();
        CCustomerData data;
        // These fields select 3_1045_R7.xml, the customer file written above.
        data.RouteCode = QStringLiteral("R7");
        data.CustNr = 1045;
        data.DayNr = 3;
        // Only a return of 0 counts as loaded; any other result still goes on to the product loads
        // and the save.
        if (data.LoadCustomerData() == 0)
            ++loaded;
        // Loads products for every CP the damaged file yields, though only department 12, CP 40
        // has a product file.
        for (const auto& dept : data.Depts())
            for (const auto& cp : dept->CPs()) data.LoadProducts(dept->DeptID, cp->CPID);
        // Marked modified, so whatever survived the damage is written back at the end of the
        // round.
        data.SetModified(true);
    }  // each round's data saves itself here
    // Nothing may have been written beside the device root.
    const QStringList outside = QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries);
    std::printf("%d rounds, %d customer files loaded, entries beside the root: %lld\n", rounds,
                loaded, static_cast<long long>(outside.size() - 1));
    // Exits with 1 when anything else appeared there.
    return outside.size() == 1 ? 0 : 1;
}
