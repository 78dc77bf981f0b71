/*
 * Sets up the file size limit handling, then passes the arguments, less the program name, to
 * CVarnokApp.
 */
#include <string>
#include <vector>

#include "CVarnokApp.h"
#include "platform/FileSizeLimit.h"

int main(int argc, char** argv) {
    varnok::platform::LetFileSizeLimitFailWrites();
    const std::vector<std::string> args(argv + 1, argv + argc);
    varnok::CVarnokApp app;
    return app.InitInstance(args, argc > 0 ? argv[0] : nullptr);
}
