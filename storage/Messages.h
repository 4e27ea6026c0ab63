#pragma once

// The fixed texts that the storage classes write to standard output.

inline constexpr const char* kColumnRule = "-------------\n";
inline constexpr const char* kTableRule = "--------------------------\n";

// These do not end the line: whatever is written next continues on it.
inline constexpr const char* kNoSuchAttribute =
    "Failure to return: the requested attribute does not exist.";
inline constexpr const char* kInsertSizesDiffer = "Failure to insert: the sizes do not match.";
inline constexpr const char* kInsertAttributesDiffer =
    "Failure to insert: the attributes do not match.";
inline constexpr const char* kNoSuchRelation =
    "FAILURE TO FIND: could not locate a Relation with this name.";

// These end the line.
inline constexpr const char* kDeleteOutOfBounds =
    "Failure to delete: the requested index is out of bounds.\n";
inline constexpr const char* kUnionIncompatible =
    "Failure to union: the relations are not union-compatible.\nreturning the first relation.\n";
inline constexpr const char* kDiffIncompatible =
    "Failure to diff: the relations are not union-compatible.\nreturning the first relation.\n";
inline constexpr const char* kCrossTooLarge = "Failure to cross: the product has too many rows.\n";
inline constexpr const char* kRenameCountsDiffer =
    "FAILURE TO RENAME: number of attributes do not match.\n";
inline constexpr const char* kRenameNamesDiffer =
    "FAILURE TO RENAME: the attributes to be renamed do not exist in the relation.\n";
