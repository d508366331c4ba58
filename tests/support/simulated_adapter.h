#pragma once
// The meter simulator stands for a meter behind a serial adapter that takes every setting.
// Its pseudo-terminal keeps no parity flag, so the simulator reads the parity from what the
// terminal keeps (the odd flag, the input parity check the port sets with parity). Every test
// program has the port read its line the same way (test_main installs it); a test of a port
// that refuses parity, as a pseudo-terminal does for the program, uses PortAsTheDriverHoldsIt.
#include <termios.h>

#include <optional>

#include "platform/comport.h"

namespace testsupport {

inline std::optional<platform::LineSetting> simulatedAdapterSetting(int fd) {
    std::optional<platform::LineSetting> held = platform::ComPort::driverSetting(fd);
    termios tio{};
    if (!held || held->parity != platform::Parity::None || ::tcgetattr(fd, &tio) != 0) return held;
    if (tio.c_cflag & PARODD)
        held->parity = platform::Parity::Odd;
    else if (tio.c_iflag & INPCK)
        held->parity = platform::Parity::Even;
    return held;
}

inline void useSimulatedAdapter() {
    platform::ComPort::setLineReader(simulatedAdapterSetting);
}

// For its life, ports read their line as the driver holds it: the simulator's pseudo-terminal
// then takes no parity.
class PortAsTheDriverHoldsIt {
  public:
    PortAsTheDriverHoldsIt() { platform::ComPort::setLineReader({}); }
    ~PortAsTheDriverHoldsIt() { useSimulatedAdapter(); }
    PortAsTheDriverHoldsIt(const PortAsTheDriverHoldsIt&) = delete;
    PortAsTheDriverHoldsIt& operator=(const PortAsTheDriverHoldsIt&) = delete;
};

}  // namespace testsupport
