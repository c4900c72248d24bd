// The tool's embedded resources (pictures, catalogues) live in its static library; programs and
// tests that use them call this once after creating the application object.
#pragma once

void initToolResources();
