// Dispatcher cases of the older family (see dispatcher_cases.h): the packed registers (code
// registers, setpoint flag digits, reset and control words, source selectors, display
// formats and trailing characters) are shown by the code-register bodies of the window.
#include "plugin/older_family/dispatcher_cases.h"

namespace older_family::dispatch {

namespace {

void codeCase(TChild& c, int index, const QString& value) {
    c.DispatchCodeCase(index, value);
}

}  // namespace

void addCodeRegisterCases(CaseTable& t, bool birch) {
    auto add = [&t](int from, int to) {
        for (int index = from; index <= to; ++index) t[index] = codeCase;
    };
    add(161, 170);             // code registers 129-138
    add(174, 179);             // setpoint flag digits 142-147
    add(196, 202);             // setpoint reset words 164-169, display source 170
    if (birch) add(203, 204);  // the sources of Display 2 and Display 3
    add(205, 209);             // peak/valley, analog output and totaliser sources
    add(211, 222);             // setpoint sources and destinations
    add(225, 244);             // setpoint control words, display formats, trailing characters
    add(257, 258);             // the result's display format and trailing character
}

}  // namespace older_family::dispatch
