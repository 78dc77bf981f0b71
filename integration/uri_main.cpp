/*
 * Hands the arguments after the program name to RunUriAction and returns its result.
 */
#include <string>
#include <vector>

#include "UriAction.h"

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    return varnok::integration::RunUriAction(args, varnok::integration::RunVarnokFromPath, stderr);
}
