// meter-sim: a simulated meter on a pseudo-terminal, for trying the program by hand.
//
//   meter-sim --map FILE [--awkward SEED] [--baud N] [--parity none|odd|even] [--trace]
//             [--write-answer TEXT] [--tenths REGS] [--trim-texts] [--keep-own REGS]
//             [--error-reads REGS TEXT] [--print MS [LINE]]
//             [--changing REG,REG...] [--stray N:GAPMS:LINE] [--twice GAPMS] [--echo]
//             [--pace BAUD|line]
//
// Prints the device to open (for example /dev/pts/5) on a line of its own and answers
// until SIGINT or SIGTERM. With --awkward every register but the model and version holds
// an awkward value drawn from the seed (a decimal, a negative, letters, ...). With --baud
// (and --parity) it answers only at that setting; --trace prints every command and reply
// on stderr. --write-answer answers every stored write with TEXT ("OK"); --tenths keeps the
// registers listed (commas between them) in tenths as an integer ("12.5" written is "125");
// --trim-texts stores written texts without blanks around them; --keep-own answers writes to
// the registers listed but keeps their values; --error-reads answers reads of the registers
// listed with TEXT; --print sends LINE ("  123.4" by default) unasked every MS milliseconds.
// on stderr. --changing makes each read of the registers answer a new number with the
// trailing character "C" ("1001C", "1002C", ...); --stray sends LINE unasked GAPMS after the
// Nth reply (repeatable); --twice sends every reply again GAPMS after the first; --echo sends
// back every byte received, as a two-wire adapter without echo suppression does. --pace
// sends every byte at the speed of a line at BAUD (10 bits a byte, 11 with parity), or at the
// baud rate the program set the line to with "line", as a real meter and adapter do.
#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/meter_sim.h"

namespace {

volatile std::sig_atomic_t g_stop = 0;

void onSignal(int) {
    g_stop = 1;
}

int usage() {
    std::fprintf(
        stderr,
        "usage: meter-sim --map FILE [--awkward SEED] [--baud N] [--parity none|odd|even] [--trace]\n"
        "       [--write-answer TEXT] [--tenths REGS] [--trim-texts] [--keep-own REGS]\n"
        "       [--error-reads REGS TEXT] [--print MS [LINE]]\n"
        "       [--changing REG,REG...] [--stray N:GAPMS:LINE] [--twice GAPMS] [--echo]\n"
        "       [--pace BAUD|line]\n"
        "  --pace BAUD  sends every byte at the speed of a line at BAUD (10 bits a byte, 11 with\n"
        "               parity); \"line\": at the baud rate the program set the line to\n");
    return 2;
}

std::string printable(const QByteArray& bytes) {
    std::string out;
    for (char ch : bytes) {
        const auto c = static_cast<unsigned char>(ch);
        if (c >= 0x20 && c < 0x7f && c != '\\') {
            out += ch;
        } else {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02X", c);
            out += buf;
        }
    }
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    QString map;
    int baud = 0;
    metersim::LineParity parity = metersim::LineParity::Any;
    bool trace = false;
    bool awkward = false;
    uint32_t seed = 0;
    QByteArray writeAnswer, errorText, printLine = "  123.4";
    QStringList tenths, keepOwn, errorReads;
    bool trimTexts = false;
    int printMs = 0;
    const auto regs = [](const char* list) { return QString::fromLocal8Bit(list).split(QLatin1Char(',')); };
    QStringList changing;
    struct Stray {
        int nth, gapMs;
        QByteArray line;
    };
    std::vector<Stray> strays;
    int twiceGap = -1;
    bool echo = false;
    std::optional<int> pace;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--map" && i + 1 < argc) {
            map = QString::fromLocal8Bit(argv[++i]);
        } else if (a == "--awkward" && i + 1 < argc) {
            char* end = nullptr;
            const unsigned long n = std::strtoul(argv[++i], &end, 10);
            if (end == argv[i] || *end != '\0' || n > 0xffffffffUL) return usage();
            awkward = true;
            seed = static_cast<uint32_t>(n);
        } else if (a == "--baud" && i + 1 < argc) {
            baud = std::atoi(argv[++i]);
            if (baud <= 0) return usage();
        } else if (a == "--parity" && i + 1 < argc) {
            const std::string p = argv[++i];
            if (p == "none")
                parity = metersim::LineParity::None;
            else if (p == "odd")
                parity = metersim::LineParity::Odd;
            else if (p == "even")
                parity = metersim::LineParity::Even;
            else
                return usage();
        } else if (a == "--trace") {
            trace = true;
        } else if (a == "--write-answer" && i + 1 < argc) {
            writeAnswer = argv[++i];
        } else if (a == "--tenths" && i + 1 < argc) {
            tenths = regs(argv[++i]);
        } else if (a == "--trim-texts") {
            trimTexts = true;
        } else if (a == "--keep-own" && i + 1 < argc) {
            keepOwn = regs(argv[++i]);
        } else if (a == "--error-reads" && i + 2 < argc) {
            errorReads = regs(argv[++i]);
            errorText = argv[++i];
        } else if (a == "--print" && i + 1 < argc) {
            printMs = std::atoi(argv[++i]);
            if (printMs <= 0) return usage();
            if (i + 1 < argc && argv[i + 1][0] != '-') printLine = argv[++i];
        } else if (a == "--changing" && i + 1 < argc) {
            changing = QString::fromLocal8Bit(argv[++i]).split(',', Qt::SkipEmptyParts);
        } else if (a == "--stray" && i + 1 < argc) {
            const QList<QByteArray> parts = QByteArray(argv[++i]).split(':');
            if (parts.size() < 3 || parts[0].toInt() <= 0) return usage();
            strays.push_back({parts[0].toInt(), parts[1].toInt(), parts.mid(2).join(':')});
        } else if (a == "--twice" && i + 1 < argc) {
            twiceGap = std::atoi(argv[++i]);
        } else if (a == "--echo") {
            echo = true;
        } else if (a == "--pace" && i + 1 < argc) {
            const std::string p = argv[++i];
            if (p == "line") {
                pace = metersim::MeterSim::kLineBaud;
            } else {
                char* end = nullptr;
                const long n = std::strtol(p.c_str(), &end, 10);
                if (end == p.c_str() || *end != '\0' || n < 0 || n > 4000000) return usage();
                pace = static_cast<int>(n);
            }
        } else {
            return usage();
        }
    }
    if (map.isEmpty()) return usage();

    metersim::MeterSim sim;
    try {
        sim.loadMap(map);
        if (awkward) sim.fillAwkward(seed);
        sim.answerOnlyAt(baud, parity);
        sim.answerWritesWith(writeAnswer);
        sim.keepTenthsAsInteger(tenths);
        sim.trimWrittenTexts(trimTexts);
        sim.keepOwnValues(keepOwn);
        sim.answerReadsWith(errorReads, errorText);
        if (!changing.isEmpty()) sim.changeAtEveryRead(changing);
        for (const Stray& st : strays) sim.strayLineAfter(st.nth, st.line, st.gapMs);
        sim.answerTwice(twiceGap);
        sim.echoReceived(echo);
        if (pace) sim.paceAtLineSpeed(*pace);
        if (trace) {
            sim.setTrafficHook([](const metersim::Exchange& e) {
                // What became of the command: the reply, or why there was none.
                const std::string outcome = e.answered ? printable(e.reply) : '(' + e.why.toStdString() + ')';
                std::fprintf(stderr, "%8lld ms  %6d baud  %s -> %s\n", static_cast<long long>(e.atMs), e.baud,
                             printable(e.command).c_str(), outcome.c_str());
            });
        }
        sim.start();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "meter-sim: %s\n", e.what());
        return 1;
    }

    struct sigaction sa {};
    sa.sa_handler = onSignal;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);

    std::printf("%s\n", sim.ptyPath().toLocal8Bit().constData());
    std::fflush(stdout);
    sim.printEvery(printMs, printLine);
    while (!g_stop) ::usleep(50000);
    sim.stop();
    return 0;
}
