// Velmora.exe as the wine lane's update test runs it: the real start-up, but
// trusting the lane's throw-away publisher key (VELMORA_LANE_KEY, hex). Never
// shipped: the program players get has its key built in.
#include "app/startup.h"
#include "update/signature_check.h"

#include <QByteArray>

int main(int argc, char** argv) {
    velmora::set_publisher_public_key(QByteArray::fromHex(qgetenv("VELMORA_LANE_KEY")));
    return velmora::run_program(argc, argv);
}
