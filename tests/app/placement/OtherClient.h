#pragma once
// A second X client, as another program would be: its own connection to the
// server, independent of the one Qt opened for us.
namespace lv::test {

// Whether another client could grab Ctrl+F12 (with no lock keys) on the root
// window; a grab it gets is given back at once. False also when no connection
// can be made.
bool otherClientCanGrabCtrlF12();

} // namespace lv::test
