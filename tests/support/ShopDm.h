#pragma once

class TDm;
class TestEnv;

// A single-PC installation in the test's program folder with an empty shop database, and the data
// module connected to it, as the hub finds it. False when it does not connect.
bool ConnectSingleShop(TestEnv& env, TDm& dm);
