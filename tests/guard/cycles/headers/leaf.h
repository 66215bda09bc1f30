#pragma once
// Included by nothing and including nothing: no part of a cycle.
