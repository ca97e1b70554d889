#include "app/App.h"

int main(int argc, char** argv) { return pel::runApp(argc, argv); }
