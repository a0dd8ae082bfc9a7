/*
 * Hands the arguments after the program name, with the standard streams, to RunTranslatorTool.
 */
#include "support/TranslatorTools.h"

#include <iostream>

int main(int argc, char** argv)
{
    const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    return RunTranslatorTool(args, std::cin, std::cout, std::cerr);
}
