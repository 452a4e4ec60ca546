/*
 * Exercises the platform serial port functions against a pseudo-terminal. Each SerialTest opens
 * the slave end with SerialOpen in SetUp and closes it in TearDown, while PtyPair's master end
 * plays the connected unit: it sends bytes to the port, receives what the port writes, and reads
 * the line settings through tcgetattr. The read and setTimeouts helpers wrap SerialRead and
 * SerialSetTimeouts. The tests cover byte transparency, line-discipline flags, read and write
 * timeout rules, state round trips, error codes, and mapping COM names through a Settings store.
 * Timing checks use steady_clock and set lower bounds below each configured timeout to allow for
 * scheduler slack.
 */
#include "platform/serial.h"
#include "platform/settings.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using namespace platform;

namespace {

using Clock = std::chrono::steady_clock;

// duration_cast truncates toward zero, so an elapsed 249.9 ms counts as 249.
int64_t millisecondsSince(Clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

// A pseudo-terminal pair: the port opens the slave, the test plays the unit on the master.
class PtyPair {
public:
    // O_NOCTTY keeps the master from becoming the test process's controlling terminal. The slave
    // path is stored only after grantpt and unlockpt both succeed, so an empty path marks a
    // failure anywhere in that chain.
    PtyPair() {
        master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (master_ >= 0 && grantpt(master_) == 0 && unlockpt(master_) == 0)
            slavePath_ = ptsname(master_);
    }
    // Closing the master hangs up the slave; LostPeerIsAFailureNotAnEmptyRead relies on this
    // through closeMaster.
    ~PtyPair() { closeMaster(); }
    // A copy would hold the same descriptor and close it a second time.
    PtyPair(const PtyPair&) = delete;
    PtyPair& operator=(const PtyPair&) = delete;

    bool valid() const { return master_ >= 0 && !slavePath_.empty(); }
    int master() const { return master_; }
    const std::string& slavePath() const { return slavePath_; }
    // Resetting to -1 lets closeMaster be called again, including from the destructor, without
    // closing a descriptor number the process may have reused.
    void closeMaster() {
        if (master_ >= 0)
            ::close(master_);
        master_ = -1;
    }

    // The loop is needed because write on a pty may accept only part of the buffer. Each pass
    // continues from the offset reached so far.
    void send(const std::string& bytes) const {
        size_t done = 0;
        while (done < bytes.size()) {
            ssize_t n = ::write(master_, bytes.data() + done, bytes.size() - done);
            ASSERT_GT(n, 0) << strerror(errno);
            done += static_cast<size_t>(n);
        }
    }
    // Everything the port sent, reading until count bytes came or nothing came for waitMs.
    std::string receive(size_t count, int waitMs = 2000) const {
        // Collects bytes in arrival order. A short result means the unit saw less than count
        // within the waits.
        std::string got;
        while (got.size() < count) {
            // The waitMs limit applies to each gap between chunks, not to the whole call. Bytes
            // that trickle in can therefore stretch receive well past waitMs.
            pollfd p{master_, POLLIN, 0};
            if (::poll(&p, 1, waitMs) <= 0)
                break;
            char buffer[4096];
            // Reading at most the missing amount leaves any surplus bytes for a later receive. For
            // example, with count 3 and 2 bytes already collected, at most 1 byte is taken.
            ssize_t n = ::read(master_, buffer, std::min(sizeof buffer, count - got.size()));
            // Both end of file and an error such as a hung-up slave end the loop quietly. The
            // caller only sees a shorter string.
            if (n <= 0)
                break;
            got.append(buffer, static_cast<size_t>(n));
        }
        return got;
    }
    termios slaveSettings() const {
        // Zero-initialised, so a failed tcgetattr returns all flags cleared instead of garbage.
        termios settings{};
        tcgetattr(master_, &settings); // on a master this reads the slave's settings
        return settings;
    }

private:
    int master_ = -1;
    std::string slavePath_;
};

// Builds the 256 byte values 0 through 255 in ascending order, so a mismatch position in a
// comparison identifies the altered byte.
std::string allBytes() {
    std::string all;
    for (int b = 0; b < 256; ++b)
        all += static_cast<char>(b);
    return all;
}

class SerialTest : public ::testing::Test {
protected:
    // A failed ASSERT here skips the test body. TearDown still runs with port_ possibly null,
    // which SerialOpenFailures shows SerialClose accepts.
    void SetUp() override {
        ASSERT_TRUE(pty_.valid());
        port_ = SerialOpen(pty_.slavePath());
        ASSERT_NE(port_, nullptr) << SerialLastError();
    }
    // TearDown runs before the members are destroyed, so the port is closed while the master is
    // still open.
    void TearDown() override { SerialClose(port_); }

    // Sets only the read fields. The write timeouts keep their SerialTimeouts defaults.
    void setTimeouts(uint32_t interval, uint32_t multiplier, uint32_t constant) {
        SerialTimeouts t;
        t.readInterval = interval;
        t.readTotalMultiplier = multiplier;
        t.readTotalConstant = constant;
        ASSERT_TRUE(SerialSetTimeouts(port_, t));
    }
    std::string read(uint32_t count) {
        // One extra element keeps data() valid for a zero count.
        std::vector<char> buffer(count + 1);
        // Preset to a value above any count used here, so EXPECT_LE fails if SerialRead never
        // stores its result.
        uint32_t got = 12345;
        EXPECT_TRUE(SerialRead(port_, buffer.data(), count, got)) << SerialLastError();
        EXPECT_LE(got, count);
        // min clamps an over-reported count so the string never reaches past the buffer.
        return std::string(buffer.data(), std::min(got, count));
    }

    // Declared before port_, so pty_ is destroyed last.
    PtyPair pty_;
    SerialHandle port_ = nullptr;
};

// The settings the engine's download uses.
SerialState downloadState() {
    // Fields not set here, such as parityCheck and the flow-control flags, keep their SerialState
    // defaults.
    SerialState state;
    state.baudRate = 9600;
    state.byteSize = 8;
    state.parity = Parity::None;
    state.stopBits = StopBits::One;
    state.binary = true;
    state.dtrControl = LineControl::Disable;
    state.rtsControl = LineControl::Disable;
    return state;
}

void expectSameState(const SerialState& back, const SerialState& s) {
    EXPECT_EQ(back.baudRate, s.baudRate);
    EXPECT_EQ(back.byteSize, s.byteSize);
    EXPECT_EQ(back.parity, s.parity);
    EXPECT_EQ(back.stopBits, s.stopBits);
    EXPECT_EQ(back.binary, s.binary);
    EXPECT_EQ(back.parityCheck, s.parityCheck);
    EXPECT_EQ(back.outxCtsFlow, s.outxCtsFlow);
    EXPECT_EQ(back.outxDsrFlow, s.outxDsrFlow);
    EXPECT_EQ(back.dtrControl, s.dtrControl);
    EXPECT_EQ(back.rtsControl, s.rtsControl);
    EXPECT_EQ(back.outX, s.outX);
    EXPECT_EQ(back.inX, s.inX);
}

TEST_F(SerialTest, EveryByteValueCrossesBothWaysUnchanged) {
    ASSERT_TRUE(SerialSetState(port_, downloadState()));
    // For 256 bytes the total read limit is 50 × 256 + 1000 = 13800 ms, far above what a local pty
    // needs.
    setTimeouts(0, 50, 1000);
    const std::string all = allBytes();

    // The bytes wait in the pty buffer until read collects them. Sending first means the read
    // never has to wait for the unit.
    pty_.send(all);
    EXPECT_EQ(read(256), all);
    // No echo came back to the unit.
    EXPECT_EQ(pty_.receive(1, 100), "");

    uint32_t written = 0;
    // The write must report all 256 bytes, and the master must receive them unaltered.
    ASSERT_TRUE(SerialWrite(port_, all.data(), 256, written)) << SerialLastError();
    EXPECT_EQ(written, 256u);
    EXPECT_EQ(pty_.receive(256), all);
}

TEST_F(SerialTest, PortIsBinaryRightAfterOpening) {
    // No SetState call is made, so this checks what SerialOpen alone leaves on the line: no
    // canonical mode, echo, signals, output processing, CR translation or XON/XOFF.
    termios settings = pty_.slaveSettings();
    EXPECT_FALSE(settings.c_lflag & (ICANON | ECHO | ISIG));
    EXPECT_FALSE(settings.c_oflag & OPOST);
    EXPECT_FALSE(settings.c_iflag & (ICRNL | IXON));
    setTimeouts(0, 0, 2000);
    // The sent bytes include CR, LF and control bytes that a cooked line discipline would
    // translate or consume. All six must arrive unaltered.
    pty_.send("\r\n\x03\x11\x13\x1A");
    EXPECT_EQ(read(6), "\r\n\x03\x11\x13\x1A");
}

TEST_F(SerialTest, TextModeTranslatesLineEnds) {
    SerialState state = downloadState();
    // Only binary differs from downloadState, so any translation seen comes from this flag.
    state.binary = false;
    ASSERT_TRUE(SerialSetState(port_, state));
    setTimeouts(0, 0, 2000);
    pty_.send("a\rb");
    // The test expects an input CR to become LF.
    EXPECT_EQ(read(3), "a\nb");
    uint32_t written = 0;
    ASSERT_TRUE(SerialWrite(port_, "x\n", 2, written));
    // receive asks for 3 bytes because an output LF is expected to grow into CR LF.
    EXPECT_EQ(pty_.receive(3), "x\r\n");

    SerialState back;
    ASSERT_TRUE(SerialGetState(port_, back));
    EXPECT_FALSE(back.binary);
}

TEST_F(SerialTest, EmptyReadWaitsForTheTotalTimeout) {
    // The total is multiplier × count + constant, here 50 × 4 + 100 = 300 ms. The 240 ms bound
    // leaves 60 ms of slack.
    setTimeouts(0, 50, 100); // 4 bytes: 300 ms
    auto start = Clock::now();
    EXPECT_EQ(read(4), "");
    EXPECT_GE(millisecondsSince(start), 240);

    // Bytes that come in time are returned even when fewer than asked.
    setTimeouts(0, 0, 300);
    pty_.send("ab");
    start = Clock::now();
    // Only 2 of 10 bytes ever arrive, so the read waits out the full 300 ms constant and then
    // returns what it has.
    EXPECT_EQ(read(10), "ab");
    EXPECT_GE(millisecondsSince(start), 240);
}

TEST_F(SerialTest, IntervalEndsReadAfterAGapButNotBeforeTheFirstByte) {
    // Interval only, with no total limits. The three bytes are already queued, so the read returns
    // once 150 ms pass without a new byte.
    setTimeouts(150, 0, 0);
    pty_.send("xyz");
    auto start = Clock::now();
    EXPECT_EQ(read(10), "xyz");
    EXPECT_GE(millisecondsSince(start), 120);

    // Without a total limit the interval only counts once a byte has come.
    std::thread late([this] {
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        pty_.send("12");
    });
    start = Clock::now();
    EXPECT_EQ(read(10), "12");
    // 320 ms is the 400 ms delay minus slack.
    EXPECT_GE(millisecondsSince(start), 320);
    late.join();

    // Bytes closer together than the interval keep the read going until all have come.
    setTimeouts(2000, 0, 0);
    // Bytes arrive 10 ms apart, well inside the 2000 ms interval. read(5) must return as soon as
    // the fifth byte is counted, without waiting out the interval.
    std::thread trickle([this] {
        for (char c : std::string("abcde")) {
            pty_.send(std::string(1, c));
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    });
    EXPECT_EQ(read(5), "abcde");
    trickle.join();
}

TEST_F(SerialTest, ZeroTimeoutsWaitForEveryByte) {
    // With every read timeout zero, the read blocks until all requested bytes have come.
    setTimeouts(0, 0, 0);
    // Four chunks of 2 bytes, 50 ms apart, supply exactly the 8 bytes requested.
    std::thread unit([this] {
        for (int i = 0; i < 4; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            pty_.send("ab");
        }
    });
    EXPECT_EQ(read(8), "abababab");
    unit.join();
}

TEST_F(SerialTest, ImmediateAndFirstByteModes) {
    // Interval "forever" with zero totals returns at once with what is there.
    setTimeouts(UINT32_MAX, 0, 0);
    // Nothing is queued yet, so the immediate mode returns an empty result at once.
    EXPECT_EQ(read(4), "");
    pty_.send("hi");
    std::string got;
    // The immediate mode does not wait, and pty delivery takes a moment and may split. The loop
    // therefore accumulates partial reads for up to about 2000 passes of 1 ms.
    for (int i = 0; i < 2000 && got.size() < 2; ++i) {
        got += read(4);
        if (got.size() < 2)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(got, "hi");

    // With a "forever" multiplier it waits up to the constant for the first byte only.
    setTimeouts(UINT32_MAX, UINT32_MAX, 200);
    // No byte is sent, so the read lasts about the 200 ms constant. The 160 ms bound allows slack.
    auto start = Clock::now();
    EXPECT_EQ(read(4), "");
    EXPECT_GE(millisecondsSince(start), 160);

    // The 20000 ms constant is far longer than the 100 ms delay of the sender. The read must
    // return on that first byte instead of waiting out the constant.
    setTimeouts(UINT32_MAX, UINT32_MAX, 20000);
    std::thread late([this] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        pty_.send("k");
    });
    start = Clock::now();
    EXPECT_EQ(read(4), "k");
    EXPECT_LT(millisecondsSince(start), 15000); // did not wait out the constant
    late.join();
}

TEST_F(SerialTest, WriteTimeoutReportsWhatWent) {
    // Only writeTotalConstant is set, to 200 ms. The other fields keep their SerialTimeouts
    // defaults.
    SerialTimeouts t;
    t.writeTotalConstant = 200;
    ASSERT_TRUE(SerialSetTimeouts(port_, t));
    // The unit reads nothing, so the buffers fill up.
    std::vector<char> big(4 * 1024 * 1024, 'x');
    uint32_t written = 0;
    auto start = Clock::now();
    // The write is expected to succeed when it times out, reporting a partial count instead of
    // failing.
    ASSERT_TRUE(SerialWrite(port_, big.data(), static_cast<uint32_t>(big.size()), written));
    EXPECT_GE(millisecondsSince(start), 160);
    // 4 MiB is more than the pty buffers here, so written must end strictly between 0 and the full
    // size.
    EXPECT_GT(written, 0u);
    EXPECT_LT(written, big.size());
    // Draining exactly written bytes from the master shows the count matches what actually reached
    // the unit.
    EXPECT_EQ(pty_.receive(written).size(), written);
}

TEST_F(SerialTest, StateRoundTrips) {
    // First round trip uses whatever state SerialOpen set up.
    SerialState initial;
    ASSERT_TRUE(SerialGetState(port_, initial));
    ASSERT_TRUE(SerialSetState(port_, initial));
    SerialState again;
    ASSERT_TRUE(SerialGetState(port_, again));
    expectSameState(again, initial);

    std::vector<SerialState> states;
    // Each rate is combined with downloadState, so only baudRate differs between these entries.
    for (uint32_t baud :
         {110u, 1200u, 2400u, 4800u, 9600u, 14400u, 19200u, 38400u, 57600u, 115200u, 230400u}) {
        SerialState s = downloadState();
        s.baudRate = baud;
        states.push_back(s);
    }
    // The odd, five, six and seven states start from the SerialState defaults, not from
    // downloadState.
    SerialState odd;
    odd.byteSize = 7;
    odd.parity = Parity::Even;
    odd.stopBits = StopBits::Two;
    odd.parityCheck = true;
    odd.outX = true;
    odd.inX = true;
    states.push_back(odd);
    SerialState five;
    five.byteSize = 5;
    five.parity = Parity::Mark;
    // 1.5 stop bits is paired with 5 data bits, the only combination InvalidStatesAreRefused
    // leaves acceptable for it.
    five.stopBits = StopBits::OneAndHalf;
    five.outxCtsFlow = true;
    five.outxDsrFlow = true;
    // DTR and RTS modes are kept as set, not taken from the device, as
    // ChangesBehindThePortsBackShowInTheState checks for dtrControl.
    five.dtrControl = LineControl::Handshake;
    five.rtsControl = LineControl::Toggle;
    states.push_back(five);
    SerialState six;
    six.byteSize = 6;
    six.parity = Parity::Space;
    six.rtsControl = LineControl::Handshake;
    six.binary = false;
    states.push_back(six);
    SerialState seven;
    seven.byteSize = 7;
    seven.parity = Parity::Odd;
    states.push_back(seven);

    for (const SerialState& s : states) {
        // Streaming the baud rate identifies which entry failed. ASSERT stops at the first failing
        // entry.
        ASSERT_TRUE(SerialSetState(port_, s)) << s.baudRate << ": " << SerialLastError();
        SerialState back;
        ASSERT_TRUE(SerialGetState(port_, back));
        expectSameState(back, s);
    }
}

TEST_F(SerialTest, StateReachesTheDevice) {
    SerialState s;
    s.baudRate = 19200;
    s.byteSize = 7;
    s.parity = Parity::Odd;
    s.stopBits = StopBits::Two;
    s.parityCheck = true;
    s.outX = true;
    s.outxCtsFlow = true;
    ASSERT_TRUE(SerialSetState(port_, s));
    // A pseudo-terminal forces 8 data bits without parity; the other flags it keeps.
    termios settings = pty_.slaveSettings();
    EXPECT_TRUE(settings.c_cflag & CSTOPB);
    // outxCtsFlow is expected to appear as CRTSCTS on the device.
    EXPECT_TRUE(settings.c_cflag & CRTSCTS);
    EXPECT_TRUE(settings.c_iflag & INPCK);
    EXPECT_TRUE(settings.c_iflag & IXON);
    // inX was left false, so IXOFF stays off while outX sets IXON.
    EXPECT_FALSE(settings.c_iflag & IXOFF);
    EXPECT_EQ(cfgetospeed(&settings), speed_t(B19200));

    // Switching back must clear every flag set above, not just add new ones.
    ASSERT_TRUE(SerialSetState(port_, downloadState()));
    settings = pty_.slaveSettings();
    EXPECT_FALSE(settings.c_cflag & (PARENB | CSTOPB | CRTSCTS));
    EXPECT_FALSE(settings.c_iflag & (INPCK | IXON | IXOFF));
    EXPECT_FALSE(settings.c_lflag & (ICANON | ECHO | ISIG));
    EXPECT_EQ(cfgetospeed(&settings), speed_t(B9600));
}

TEST_F(SerialTest, ChangesBehindThePortsBackShowInTheState) {
    ASSERT_TRUE(SerialSetState(port_, downloadState()));
    // The settings are changed through the master, bypassing the port. SerialGetState must
    // therefore read the device, not a cached copy.
    termios settings = pty_.slaveSettings();
    settings.c_iflag |= IXON;
    settings.c_cflag |= CSTOPB;
    // cfsetspeed sets the input and output speed together.
    cfsetspeed(&settings, B4800);
    ASSERT_EQ(tcsetattr(pty_.master(), TCSANOW, &settings), 0);

    SerialState state;
    ASSERT_TRUE(SerialGetState(port_, state));
    EXPECT_TRUE(state.outX);
    EXPECT_EQ(state.stopBits, StopBits::Two);
    EXPECT_EQ(state.baudRate, 4800u);
    EXPECT_EQ(state.dtrControl, LineControl::Disable); // not a device flag: as set
}

TEST_F(SerialTest, InvalidStatesAreRefusedAndChangeNothing) {
    // Establishes a known good state so the later read-back can show that nothing changed.
    ASSERT_TRUE(SerialSetState(port_, downloadState()));
    SerialState bad = downloadState();
    bad.stopBits = StopBits::OneAndHalf; // only with 5 data bits
    EXPECT_FALSE(SerialSetState(port_, bad));
    // Only the first refusal is checked for its error code. The others are checked only for the
    // false result.
    EXPECT_EQ(SerialLastErrorCode(), EINVAL);
    bad = downloadState();
    bad.byteSize = 5;
    bad.stopBits = StopBits::Two;
    EXPECT_FALSE(SerialSetState(port_, bad));
    bad = downloadState();
    bad.byteSize = 9;
    EXPECT_FALSE(SerialSetState(port_, bad));
    bad = downloadState();
    bad.baudRate = 0;
    EXPECT_FALSE(SerialSetState(port_, bad));

    SerialState now;
    // The state must still be downloadState: each refused call left the device untouched.
    ASSERT_TRUE(SerialGetState(port_, now));
    EXPECT_EQ(now.baudRate, 9600u);
    EXPECT_EQ(now.byteSize, 8);
    EXPECT_EQ(now.stopBits, StopBits::One);
}

TEST_F(SerialTest, SecondOpenFailsUntilClosed) {
    // The port from SetUp is still open, so a second open of the same device must fail with EBUSY.
    EXPECT_EQ(SerialOpen(pty_.slavePath()), nullptr);
    EXPECT_EQ(SerialLastErrorCode(), EBUSY);
    EXPECT_FALSE(SerialLastError().empty());
    SerialClose(port_);
    // The reopened handle is stored in port_, so TearDown closes it.
    port_ = SerialOpen(pty_.slavePath());
    EXPECT_NE(port_, nullptr) << SerialLastError();
}

TEST_F(SerialTest, InputQueueIsReported) {
    pty_.send("12345");
    // errors is preset to a nonzero value so the test catches SerialClearErrors not writing it.
    uint32_t errors = 99, waiting = 0;
    // Polls for up to about 5 s, because the 5 bytes reach the input queue asynchronously.
    for (int i = 0; i < 5000 && waiting < 5; ++i) {
        ASSERT_TRUE(SerialClearErrors(port_, &errors, &waiting));
        if (waiting < 5)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(waiting, 5u);
    EXPECT_EQ(errors, 0u);
    // Null output pointers must be accepted.
    ASSERT_TRUE(SerialClearErrors(port_, nullptr, nullptr));
    setTimeouts(0, 0, 1000);
    // Clearing errors must not discard queued input: the same 5 bytes are still there to read.
    EXPECT_EQ(read(5), "12345");
}

TEST_F(SerialTest, LostPeerIsAFailureNotAnEmptyRead) {
    // With zero timeouts a read blocks until bytes come, so it can only return here by detecting
    // the hang-up.
    setTimeouts(0, 0, 0); // would otherwise wait for ever
    pty_.closeMaster();
    char byte = 0;
    uint32_t got = 0;
    // Both got and written must stay 0 on failure.
    EXPECT_FALSE(SerialRead(port_, &byte, 1, got));
    EXPECT_EQ(got, 0u);
    uint32_t written = 0;
    EXPECT_FALSE(SerialWrite(port_, "x", 1, written));
    EXPECT_EQ(written, 0u);
}

// Plain TEST without the fixture, since these cases need no open pty.
TEST(SerialOpenFailures, MissingDeviceNonTerminalAndNullHandle) {
    EXPECT_EQ(SerialOpen("/dev/tavrissel-no-such-port"), nullptr);
    EXPECT_EQ(SerialLastErrorCode(), ENOENT);
    EXPECT_EQ(SerialLastError(), "Datei oder Verzeichnis nicht gefunden");

    // A regular file opens fine but is not a terminal, so ENOTTY is expected.
    std::string file = (fs::temp_directory_path() / "tavrissel-not-a-tty").string();
    std::ofstream(file) << "x";
    EXPECT_EQ(SerialOpen(file), nullptr);
    EXPECT_EQ(SerialLastErrorCode(), ENOTTY);
    fs::remove(file);

    SerialState state;
    // A null handle is reported as EBADF.
    EXPECT_FALSE(SerialGetState(nullptr, state));
    EXPECT_EQ(SerialLastErrorCode(), EBADF);
    uint32_t got = 0;
    EXPECT_FALSE(SerialRead(nullptr, &state, 1, got));
    // Closing a null handle must be harmless.
    SerialClose(nullptr);
}

TEST(SerialPortNames, ComPortsMapThroughTheSettings) {
    std::string dir = (fs::temp_directory_path() / "tavrissel-ports-XXXXXX").string();
    // mkdtemp replaces the XXXXXX in place, so dir holds the real directory name afterwards.
    ASSERT_NE(mkdtemp(dir.data()), nullptr);
    Settings store(dir + "/registry.txt");
    const std::string key = "SOFTWARE\\Mirelt Electronic\\Tavrissel\\Ports";

    // With no store entries, COMn is expected to map to /dev/ttyS(n-1) regardless of case: COM1
    // gives ttyS0 and com4 gives ttyS3. COM5 and a device path come back unchanged.
    EXPECT_EQ(SerialDevicePath("COM1", store), "/dev/ttyS0");
    EXPECT_EQ(SerialDevicePath("com4", store), "/dev/ttyS3");
    EXPECT_EQ(SerialDevicePath("COM5", store), "COM5");
    EXPECT_EQ(SerialDevicePath("/dev/ttyUSB1", store), "/dev/ttyUSB1");

    PtyPair pty;
    ASSERT_TRUE(pty.valid());
    // COM2 maps to the pty. COM3's empty string and COM4's integer are both expected to fall back
    // to the default ttyS mapping.
    store.writeString(key, "COM2", pty.slavePath());
    store.writeString(key, "COM3", "");
    store.writeInteger(key, "COM4", 7); // wrong type: not set
    const std::string named = "/dev/serial/by-id/usb-\xD0\x96\xD1\x83\xD0\xBA-if00";
    // writeText keeps the path's bytes, and the lookup must return them unchanged.
    store.writeText(key, "COM1", named);
    EXPECT_EQ(SerialDevicePath("COM1", store), named);
    EXPECT_EQ(SerialDevicePath("COM2", store), pty.slavePath());
    // Port names are looked up ignoring case.
    EXPECT_EQ(SerialDevicePath("Com2", store), pty.slavePath());
    EXPECT_EQ(SerialDevicePath("COM3", store), "/dev/ttyS2");
    EXPECT_EQ(SerialDevicePath("COM4", store), "/dev/ttyS3");

    // The overload taking a store resolves the name first and then opens the resulting device.
    SerialHandle port = SerialOpen("COM2", store);
    ASSERT_NE(port, nullptr) << SerialLastError();
    uint32_t written = 0;
    ASSERT_TRUE(SerialWrite(port, "via COM2", 8, written));
    EXPECT_EQ(pty.receive(8), "via COM2");
    SerialClose(port);
    fs::remove_all(dir);
}

TEST(SerialPortNames, UserStoreDecidesForPlainOpen) {
    PtyPair pty;
    ASSERT_TRUE(pty.valid());
    const std::string key = "SOFTWARE\\Mirelt Electronic\\Tavrissel\\Ports";
    // Uses the real per-user store. The previous COM4 entry is saved here and restored or deleted
    // at the end so the user's configuration is left as found.
    Settings& user = Settings::user();
    auto previous = user.readString(key, "COM4");
    user.writeString(key, "COM4", pty.slavePath());

    // The one-argument overloads consult Settings::user().
    EXPECT_EQ(SerialDevicePath("COM4"), pty.slavePath());
    SerialHandle port = SerialOpen("COM4");
    EXPECT_NE(port, nullptr) << SerialLastError();
    // EXPECT_NE is non-fatal, so a null port would reach this point. The guard keeps the body from
    // using it, and the restore below still runs, which an ASSERT would have skipped.
    if (port) {
        pty.send("u");
        SerialTimeouts t;
        t.readTotalConstant = 2000;
        SerialSetTimeouts(port, t);
        char byte = 0;
        uint32_t got = 0;
        EXPECT_TRUE(SerialRead(port, &byte, 1, got));
        EXPECT_EQ(got, 1u);
        EXPECT_EQ(byte, 'u');
    }
    SerialClose(port);

    if (previous)
        user.writeString(key, "COM4", *previous);
    else
        user.deleteValue(key, "COM4");
}

} // namespace
