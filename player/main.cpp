/*
 * Hands the command line to CClientApp::Run and returns its result as the exit code.
 */
#include "CClientApp.h"

int main(int argc, char **argv)
{
    return orx::player::CClientApp::Run(argc, argv);
}
