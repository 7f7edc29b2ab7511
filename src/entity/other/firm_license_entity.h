#pragma once

#include "json/record.h"

// The merchant's documents and bank account for online payment in the mall.
// Pictures are object-store names in the folder "license".
struct FirmLicenseData {
    Opt<QString> bankCode;
    Opt<QString> bankName;
    Opt<QString> branchName;
    Opt<QString> cardImage1;
    Opt<QString> cardImage2;
    Opt<int> firmId;
    Opt<QString> licenseImage;
    Opt<QString> linkEmail;
    Opt<QString> linkName;
    Opt<QString> linkTel;
    Opt<int> type;  // 0 individual business, 1 enterprise
    Opt<int> state; // 1 approved; absent: nothing submitted yet
    KELVO_FIELDS(FirmLicenseData, (bankCode, "bank_code"), (bankName, "bank_name"), (branchName, "branch_name"),
                 (cardImage1, "card_image1"), (cardImage2, "card_image2"), (firmId, "firm_id"),
                 (licenseImage, "license_image"), (linkEmail, "link_email"), (linkName, "link_name"),
                 (linkTel, "link_tel"), (type, "type"), (state, "state"))
};

struct FirmLicenseEntity {
    Opt<FirmLicenseData> data;
    Opt<QString> msg;
    Opt<int> retCode;
    KELVO_FIELDS(FirmLicenseEntity, (data, "data"), (msg, "msg"), (retCode, "retCode"))
};
