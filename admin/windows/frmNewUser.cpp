/*
 * Builds the customer editor from its generated form, binds it to the presenter and then pairs its
 * text boxes with columns of Tbl_Users.
 */
#include "admin/windows/frmNewUser.h"

#include "ui_frmNewUser.h"

namespace cafe::admin {

frmNewUser::frmNewUser(NewUser& presenter, QWidget* parent)
    : FormDialog(presenter, parent), m_ui(std::make_unique<Ui::frmNewUser>())
{
    m_ui->setupUi(this);
    bind();
    // The names need not match: txtAge goes with the BirthDate column.
    limitToColumns("Tbl_Users",
        {{"txtFirstName", "FirstName"}, {"txtLastName", "LastName"}, {"txtAge", "BirthDate"}, {"txtGender", "Gender"},
            {"txtPhoneNumber", "PhoneNumber"}, {"txtMobileNumber", "MobileNumber"}, {"txtEmailAddress", "EmailAddress"},
            {"txtHomePage", "HomePage"}, {"txtStreet", "Street"}, {"txtZip", "Zip"}, {"txtCity", "City"},
            {"txtCountry", "Country"}});
}

frmNewUser::~frmNewUser() = default;

} // namespace cafe::admin
